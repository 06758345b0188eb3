/*
 * Writes the identifier on creation, replacing whatever value was stored before.
 */
#include "services/GameId.h"

#include "platform/engine.h"
#include "state/keys.h"

namespace hunter {

void GameId::onCreate() { engine().store().setString(keys::GameId, gameid); }

}  // namespace hunter

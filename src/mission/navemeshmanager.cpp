#include "mission/navemeshmanager.h"

#include "animals/Patrol.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "state/GameManager.h"

namespace hunter {

void navemeshmanager::onFirstRun() {
  engine().time().setTimeScale(1);
  agent = getComponent<NavMeshAgent>();
}

void navemeshmanager::update() {
  if (WayPonints.empty()) return;  // an empty route is scene data the game does not allow
  // Once the player has fired, a target's own reaction (its flight to the escape point) steers
  // the agent; setting the route's point every frame would keep it from ever getting away.
  if (GameManager::Instance().IsFired && getComponent<Patrol>()) return;
  if (index < 0 || index >= static_cast<int>(WayPonints.size())) index = 0;
  GameObject* point = WayPonints[static_cast<size_t>(index)].get();
  if (!point) return;
  Vec3 p = point->transform().position();
  if (glm::distance(p, transform().position()) <= 2.0f) index = (index + 1) % static_cast<int>(WayPonints.size());
  // The point taken at the start of the frame is aimed at; a new one from the next frame.
  if (NavMeshAgent* a = agent.get())
    if (a->isActiveAndEnabled()) a->setDestination(Vec3(p.x, 0, p.z));
}

}  // namespace hunter

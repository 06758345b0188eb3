#pragma once
// What each fuzz target feeds its input to. The libFuzzer targets and the suite's replay of the
// corpora and of every crash found call the same functions, so a crash found once stays fixed.
//
// Every function returns normally for every input: a crash, a hang, a sanitizer report or an
// exception other than the loader's own error message is the bug being looked for.
#include <string_view>

namespace hunter::fuzz {

// The per-level table (levels.json) and the game content (content.json), given as file bytes.
void levelData(std::string_view bytes);
void contentData(std::string_view bytes);
// An input script as `hunter play --script` reads it.
void inputScript(std::string_view bytes);
// A whole headless mission: the first byte chooses the mission, the rest is its input script.
void mission(std::string_view bytes);

}  // namespace hunter::fuzz

// Every seed of the fuzz corpora and every input a fuzzer ever crashed on, replayed through the
// same entry points as the fuzz targets, with the normal compiler, on every run of the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "FuzzEntries.h"
#include "fixtures/TempDir.h"

namespace hunter {
namespace {
namespace fs = std::filesystem;

struct Target {
  const char* name;  // the folder under fuzz/corpus and fuzz/crashes
  std::function<void(std::string_view)> run;
  size_t minimumSeeds;
};

const Target kTargets[] = {
    {"level_data", fuzz::levelData, 3},
    {"content_data", fuzz::contentData, 1},
    {"input_script", fuzz::inputScript, 5},
    {"mission", fuzz::mission, 4},
};

std::vector<fs::path> inputsIn(const fs::path& dir) {
  std::vector<fs::path> found;
  if (!fs::is_directory(dir)) return found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().filename() != ".keep") found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, EverySeedAndEveryFoundCrashRunsCleanly) {
  const fs::path root = HUNTER_FUZZ_DIR;
  const std::vector<fs::path> seeds = inputsIn(root / "corpus" / GetParam().name);
  // An emptied corpus would make this replay pass without running anything.
  ASSERT_GE(seeds.size(), GetParam().minimumSeeds) << (root / "corpus" / GetParam().name);
  std::vector<fs::path> all = seeds;
  for (const fs::path& crash : inputsIn(root / "crashes" / GetParam().name)) all.push_back(crash);
  for (const fs::path& input : all) {
    SCOPED_TRACE(input.string());
    const std::string bytes = testing::readFile(input);
    EXPECT_NO_THROW(GetParam().run(bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter

// Data files that are not what the game wrote: numbers too large to hold, nesting that would
// exhaust the stack, huge wrong values, and paths that are not regular files. Each is one short
// message naming the file, never a crash, a hang or a megabyte of output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "content/DataFile.h"
#include "content/LevelData.h"
#include "fixtures/TempDir.h"

namespace hunter {
namespace {
namespace fs = std::filesystem;

// The longest message a broken file may cost.
constexpr size_t kShortMessage = 400;

struct HostileCase {
  const char* name;
  // Puts the hostile thing at `file` (which does not exist yet).
  std::function<void(const fs::path& file)> make;
  const char* expected;  // a piece of the message
};

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

const HostileCase kHostileFiles[] = {
    {"NumberTooLargeForADouble", [](const fs::path& f) { testing::writeFile(f, R"({"levels": [1e400]})"); },
     "not valid JSON"},
    {"FourHundredDigitInteger",
     [](const fs::path& f) { testing::writeFile(f, "{\"levels\": [" + std::string(401, '9') + "]}"); },
     "not valid JSON"},
    {"ArraysNested70000Deep", [](const fs::path& f) { testing::writeFile(f, "{\"levels\": " + nested(70000) + "}"); },
     "nested more than"},
    {"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "not a regular file"},
    {"DevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "not a regular file"},
    {"Directory", [](const fs::path& f) { fs::create_directory(f); }, "folder"},
    {"TooLarge", [](const fs::path& f) { testing::writeFile(f, std::string(9u << 20, ' ')); }, "over the limit"},
    {"Missing", [](const fs::path&) {}, "No such file"},
};

class HostileDataFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDataFile, GivesOneShortMessageNamingTheFile) {
  testing::TempDir dir("hunter-hostile");
  const fs::path file = dir.path() / "levels.json";
  GetParam().make(file);
  try {
    loadLevelTable(file);
    FAIL() << "a hostile file was accepted";
  } catch (const DataFileError& e) {
    const std::string message = e.what();
    EXPECT_LE(message.size(), kShortMessage) << message.substr(0, 1000);
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(DataFile, HostileDataFile, ::testing::ValuesIn(kHostileFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataFileMessages, AHugeWrongValueIsDescribedNotPrinted) {
  nlohmann::json huge = nlohmann::json::array();
  for (int i = 0; i < 2'000'000; ++i) huge.push_back(0);
  const nlohmann::json entry = {{"bullets", huge}, {"name", std::string(1'000'000, 'n')}};
  const struct {
    const char* label;
    std::function<void()> read;
    const char* expected;
  } cases[] = {
      {"a list where a number belongs", [&] { DataReader("levels.json", "levels[0]", entry).integer("bullets", 0, 9); },
       "a list of 2000000 entries"},
      {"a long text where a number belongs",
       [&] { DataReader("levels.json", "levels[0]", entry).integer("name", 0, 9); }, "..."},
      {"a list where an entry belongs", [&] { DataReader("levels.json", "levels[0]", huge); },
       "a list of 2000000 entries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      c.read();
      ADD_FAILURE() << "accepted";
    } catch (const DataFileError& e) {
      const std::string message = e.what();
      EXPECT_LE(message.size(), kShortMessage) << message.substr(0, 1000);
      EXPECT_NE(message.find("levels[0]"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace hunter

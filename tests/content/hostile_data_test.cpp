// Data files that are not what the game wrote: numbers too large to hold, nesting that would
// exhaust the stack, huge wrong values, and paths that are not regular files. Each is one short
// message naming the file, never a crash, a hang or a megabyte of output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "content/ContentData.h"
#include "content/DataFile.h"
#include "content/LevelData.h"
#include "fixtures/TempDir.h"

namespace hunter {
namespace {
namespace fs = std::filesystem;

// The longest message a broken file may cost.
constexpr size_t kShortMessage = 400;

// One parameter of the suite below. `name` becomes the end of the test's name, so it has to be
// unique and made of letters, digits and underscores only.
struct HostileCase {
  const char* name;
  // Puts the hostile thing at `file` (which does not exist yet).
  std::function<void(const fs::path& file)> make;
  const char* expected;  // a piece of the message
};

// nested(3) is "[[[]]]": the brackets always balance, so depth is the only thing wrong with the
// text.
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Both numbers pass the largest double, about 1.8e308. The fifo and /dev/zero are there because
// reading them would not end: opening a fifo waits for a writer, and /dev/zero has no end of file,
// so the kind of file must be settled before any read. TooLarge is 9 MiB of spaces (9 << 20 =
// 9437184 bytes), and its message must be about the size, not the JSON. Missing creates nothing on
// purpose.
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
  // An ASSERT inside `make` returns only from the lambda, so after a failed mkfifo the test still
  // goes on to the load.
  GetParam().make(file);
  try {
    loadLevelTable(file);
    // FAIL returns without throwing, so the handler below sees only what the loader threw. An
    // exception of another type is not caught here and fails the test as well.
    FAIL() << "a hostile file was accepted";
  } catch (const DataFileError& e) {
    const std::string message = e.what();
    // The printout is cut to 1000 characters so that a message that breaks the limit does not
    // flood the log itself.
    EXPECT_LE(message.size(), kShortMessage) << message.substr(0, 1000);
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(DataFile, HostileDataFile, ::testing::ValuesIn(kHostileFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataFileMessages, AHugeWrongValueIsDescribedNotPrinted) {
  nlohmann::json huge = nlohmann::json::array();
  // The count comes back in the expected text, "a list of 2000000 entries"; change them together.
  for (int i = 0; i < 2'000'000; ++i) huge.push_back(0);
  const nlohmann::json entry = {{"bullets", huge}, {"name", std::string(1'000'000, 'n')}};
  const struct {
    const char* label;
    // The lambdas hold `entry` and `huge` by reference, so they may run only inside this test. The
    // last one reads no key: constructing the reader on a list must already throw.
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
      // ADD_FAILURE, unlike FAIL, does not return, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const DataFileError& e) {
      const std::string message = e.what();
      EXPECT_LE(message.size(), kShortMessage) << message.substr(0, 1000);
      EXPECT_NE(message.find("levels[0]"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}

// The real content with one list grown far past what a valley holds: refused at once with the
// bound, instead of a scene build that takes seconds per frame of it.
TEST(DataFileBounds, ListsFarLargerThanAValleyHoldsAreRefused) {
  const nlohmann::json real = readDataFile(fs::path(HUNTER_SOURCE_ASSETS) / "content.json");
  const struct {
    const char* label;
    std::function<void(nlohmann::json&)> grow;
    const char* expected;
  } cases[] = {
      {"16k stands",
       [](nlohmann::json& c) {
         // Copied out of the array before the loop: push_back can reallocate the array and would
         // leave a reference to its first element dangling.
         const nlohmann::json stand = c["stands"][0];
         for (int i = 0; i < 16000; ++i) c["stands"].push_back(stand);
       },
       "1 to 64 hunting stands"},
      {"20k animals in a level",
       [](nlohmann::json& c) {
         const nlohmann::json animal = c["levels"][0]["animals"][0];
         for (int i = 0; i < 20000; ++i) c["levels"][0]["animals"].push_back(animal);
       },
       "at most 64"},
      {"a 200k-point wanted route",
       [](nlohmann::json& c) {
         const nlohmann::json point = c["wanted"][0]["route"][0];
         for (int i = 0; i < 200000; ++i) c["wanted"][0]["route"].push_back(point);
       },
       "1 to 1024 points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case grows its own copy of the shipped content, so one list is too long at a time and
    // the bound in the message can only be that list's.
    nlohmann::json content = real;
    c.grow(content);
    testing::TempDir dir("hunter-bounds");
    const fs::path file = dir.path() / "content.json";
    testing::writeFile(file, content.dump());
    try {
      loadGameContent(file);
      ADD_FAILURE() << "accepted";
    } catch (const DataFileError& e) {
      EXPECT_LE(std::string_view(e.what()).size(), kShortMessage);
      EXPECT_NE(std::string_view(e.what()).find(c.expected), std::string_view::npos) << e.what();
    }
  }
}

TEST(DataFileBounds, AnIntegerAboveEveryLimitIsNotReadAsANegativeOne) {
  testing::TempDir dir("hunter-bounds");
  nlohmann::json levels = readDataFile(fs::path(HUNTER_SOURCE_ASSETS) / "levels.json");
  // The largest 64-bit value turns into -1 when narrowed to a signed integer. The JSON library
  // keeps it as an unsigned number, so dump() writes all twenty digits and the loader meets the
  // full value.
  levels["levels"][3]["bullets"] = std::numeric_limits<uint64_t>::max();
  const fs::path file = dir.path() / "levels.json";
  testing::writeFile(file, levels.dump());
  try {
    loadLevelTable(file);
    FAIL() << "18446744073709551615 bullets were accepted";
  } catch (const DataFileError& e) {
    EXPECT_NE(std::string_view(e.what()).find("'bullets' must be a whole number from 0 to 1000"),
              std::string_view::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace hunter

/*
 * Checks the analytics recorder against real database files and the toast service against an
 * engine stepped by hand. An event passed to logLevelStarted goes to the log and to a static
 * in-process list and, if the current engine has a data folder, to analytics.db in that folder,
 * where the tests read it back with readAll or plain SQL. The list outlives engines, so the
 * fixture clears it around each test. Toasts count real seconds, so their tests pass step times
 * directly and can keep game time stopped.
 */
#include <gtest/gtest.h>

#include "fixtures/TempDir.h"
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <regex>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sqlite_file.h"
#include "services/CustomAnalytics.h"
#include "services/ToastHelper.h"

namespace hunter {
namespace {
namespace fs = std::filesystem;

// A temporary folder named for this suite.
class TempDir : public testing::TempDir {
 public:
  // The default constructor lets it be both a fixture member and a fresh folder for each pass of a
  // loop.
  TempDir() : testing::TempDir("hunter-services") {}
};
using testing::readFile;
using testing::writeFile;

// Compares the whole text of a line, where contains() would also accept a longer line with the
// text inside it.
bool hasExactLine(const LogCapture& capture, const std::string& text) {
  return std::any_of(capture.lines().begin(), capture.lines().end(), [&](const LogLine& l) { return l.text == text; });
}

// Read from the same clock the analytics stamps with: std::time() is a coarse clock that can
// trail it across a second boundary.
std::string utcSecondsNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The text is 19 characters long, so it fits with room to spare. That is also the length the
  // timestamp test cuts from a stored stamp, which lets the two be compared as strings.
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
  return buf;
}

// An engine whose data folder is `dataDir`: its level events go to the analytics file there.
std::unique_ptr<Engine> engineOn(const fs::path& dataDir) {
  // The engine comes back in a pointer so that a test can destroy it midway, which closes the
  // analytics file before another engine opens it.
  EngineConfig config;
  config.dataDir = dataDir;
  return std::make_unique<Engine>(std::move(config));
}

// Every analytics test starts with an empty event list; engines close their files before the
// folder is removed.
class AnalyticsTest : public ::testing::Test {
 protected:
  // The recorded events are static, so a test that counts them would otherwise include those of
  // the test before it.
  void SetUp() override { CustomAnalytics::clearRecordedEvents(); }
  void TearDown() override { CustomAnalytics::clearRecordedEvents(); }
  TempDir dir_;
};

// One column of one row, through the same helper the game uses.
std::string queryText(const fs::path& file, const char* sql) {
  SqliteFile::Options options;
  // Opened for reading only, so that looking at the file cannot create or change it while the test
  // is judging its contents.
  options.access = SqliteFile::Access::ReadOnly;
  SqliteFile::Opened opened = SqliteFile::open(file, options);
  // Failures come back as ordinary text, so a failed comparison prints the reason in place of the
  // expected value.
  if (!opened.file) return "cannot open: " + opened.status.message;
  SqliteStatus st;
  SqliteStatement stmt = opened.file->prepare(sql, st, false);
  if (!st.ok() || !stmt.next(st)) return "no row: " + st.message;
  // Gives the first column of the first row; a query that returns more is cut to that.
  return stmt.columnText(0);
}

struct EventCase {
  const char* name;
  const char* value;
  const char* event;
};

TEST_F(AnalyticsTest, EventNamesFollowTheLevelStartedSchemeAndAreLogged) {
  // The event is "level_started_", the name, an underscore and the value, joined without tidying.
  // The name S_M_1_L_ already ends in an underscore, so with value 5 two appear in a row, and two
  // empty texts leave "level_started__".
  const EventCase cases[] = {
      {"S_M_1_L_", "5", "level_started_S_M_1_L__5"},
      {"S_M_2_L_", "3", "level_started_S_M_2_L__3"},
      {"Mode_Selected_", "1", "level_started_Mode_Selected__1"},
      {"MainMenu", "_Play", "level_started_MainMenu__Play"},
      {"", "", "level_started__"},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.event);
    // Emptied on each pass, so the single event expected below is always the one just logged.
    CustomAnalytics::clearRecordedEvents();
    LogCapture capture;
    CustomAnalytics::logLevelStarted(c.name, c.value);
    ASSERT_EQ(CustomAnalytics::recordedEvents().size(), 1u);
    EXPECT_EQ(CustomAnalytics::recordedEvents()[0], (AnalyticsEvent{c.name, c.value, c.event}));
    EXPECT_EQ(CustomAnalytics::eventName(c.name, c.value), c.event);
    // The name and value are joined with a space even when empty, so the last case expects a line
    // that ends in two spaces.
    EXPECT_TRUE(hasExactLine(capture, std::string("Analytics: ") + c.name + " " + c.value));
    EXPECT_FALSE(capture.contains("Error in Analytics"));
  }
}

TEST_F(AnalyticsTest, EventsArePersistedInTheDataFolderAndReadBackWithTimestamps) {
  auto engine = engineOn(dir_.path());
  const fs::path file = dir_.path() / "analytics.db";
  EXPECT_FALSE(fs::exists(file)) << "the file should open on the first event, not with the engine";

  // Text that would break a statement built by pasting must be stored as it is.
  const std::string hostile = "x'); DROP TABLE events; --";
  // Taken before and after the events, so the stored times can be checked against a window and not
  // an exact second.
  const std::string before = utcSecondsNow();
  LogCapture capture;
  CustomAnalytics::logLevelStarted("Start_M_1_L_", "4");
  CustomAnalytics::logLevelStarted("S_M_1_L_", "4");
  CustomAnalytics::logLevelStarted(hostile, "\"7\"");
  const std::string after = utcSecondsNow();
  EXPECT_FALSE(capture.contains("Error in Analytics"));
  ASSERT_TRUE(fs::exists(file));

  // Filled beforehand so that the check below proves a successful read clears it.
  std::string error = "stale";
  const auto rows = CustomAnalytics::readAll(dir_.path(), 200, &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].event, "level_started_Start_M_1_L__4");
  EXPECT_EQ(rows[1].name, "S_M_1_L_");
  EXPECT_EQ(rows[1].value, "4");
  EXPECT_EQ(rows[1].event, "level_started_S_M_1_L__4");
  EXPECT_EQ(rows[2].name, hostile);
  EXPECT_EQ(rows[2].value, "\"7\"");
  // The ids must rise in the order the events were logged, which is what the choice of the newest
  // rows can rest on.
  EXPECT_LT(rows[0].id, rows[1].id);
  EXPECT_LT(rows[1].id, rows[2].id);
  // Expects milliseconds and a closing Z, that is UTC. The comparison below uses only the first 19
  // characters, down to the seconds.
  const std::regex iso(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.event);
    EXPECT_TRUE(std::regex_match(row.at, iso)) << row.at;
    // UTC and now: the same fixed-width format compares in time order.
    EXPECT_GE(row.at.substr(0, 19), before);
    EXPECT_LE(row.at.substr(0, 19), after);
  }

  // The table as other tools see it, and the journal mode chosen for it.
  EXPECT_EQ(queryText(file, "SELECT count(*) FROM events WHERE at <> ''"), "3");
  // SQLite keeps the WAL mode in the database file itself, so this separate connection sees what
  // the engine's connection chose.
  EXPECT_EQ(queryText(file, "PRAGMA journal_mode"), "wal");

  // A later run appends to the same file; engines without a data folder leave it alone.
  engine.reset();
  // The first engine was destroyed just before, so its file was closed and these rows must be
  // added to what is already on disk.
  engine = engineOn(dir_.path());
  CustomAnalytics::logLevelStarted("H_M_1_L_", "4");
  engine.reset();
  {
    // This engine is created with no data folder, so its event goes to the in-process list only.
    Engine throwAway;
    CustomAnalytics::logLevelStarted("R_M_1_L_", "4");
  }
  const auto again = CustomAnalytics::readAll(dir_.path());
  // Three events from the first run and one from the second make 4 rows. The one without a data
  // folder is missing here but is counted in the 5 recorded events below.
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(again.back().event, "level_started_H_M_1_L__4");
  EXPECT_EQ(CustomAnalytics::recordedEvents().size(), 5u);
}

TEST_F(AnalyticsTest, ReadAllGivesTheNewestRowsNewestLast) {
  auto engine = engineOn(dir_.path());
  for (int level = 1; level <= 5; ++level) CustomAnalytics::logLevelStarted("Select_M_1_L_", std::to_string(level));
  // With five events and a limit of 2, the rows are 4 and 5: the newest are selected but returned
  // oldest first.
  const auto rows = CustomAnalytics::readAll(dir_.path(), 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].value, "4");
  EXPECT_EQ(rows[1].value, "5");

  std::string error;
  // A limit of 0 is refused with a message that names the limit, and does not pass for an empty
  // table.
  EXPECT_TRUE(CustomAnalytics::readAll(dir_.path(), 0, &error).empty());
  EXPECT_NE(error.find("limit"), std::string::npos) << error;
}

TEST_F(AnalyticsTest, ReadAllOfAMissingFileIsEmptyAndOfADamagedOneSaysWhy) {
  std::string error = "stale";
  EXPECT_TRUE(CustomAnalytics::readAll(dir_.path(), 200, &error).empty());
  EXPECT_EQ(error, "") << "no file yet is not an error";
  EXPECT_FALSE(fs::exists(dir_.path() / "analytics.db")) << "reading must not create the file";

  // One page-sized block without an SQLite header, so the file is refused as not being a database
  // at all.
  const std::string garbage(4096, '\x5a');
  writeFile(dir_.path() / "analytics.db", garbage);
  error.clear();
  EXPECT_TRUE(CustomAnalytics::readAll(dir_.path(), 200, &error).empty());
  EXPECT_NE(error.find("analytics.db"), std::string::npos) << error;
  EXPECT_NE(error.find("not a database"), std::string::npos) << error;
  // Only a write may set a damaged file aside; reading it must leave every byte in place.
  EXPECT_EQ(readFile(dir_.path() / "analytics.db"), garbage) << "reading must not change the file";
}

// The two cases fail at different points: in one the data folder cannot be used as a folder, in
// the other the folder is fine but the database cannot be opened.
struct FailureCase {
  const char* label;
  // Prepares the data folder inside `root` and returns the path to configure.
  std::function<fs::path(const fs::path& root)> prepare;
};

TEST_F(AnalyticsTest, FailuresAreLoggedAndNeverReachTheCaller) {
  const FailureCase cases[] = {
      {"data folder is a regular file",
       [](const fs::path& root) {
         writeFile(root / "data", "not a folder");
         return root / "data";
       }},
      {"database path is a folder",
       [](const fs::path& root) {
         // Creates analytics.db itself as a folder, so the name is taken by something that cannot
         // be opened as a file.
         fs::create_directories(root / "data" / "analytics.db");
         return root / "data";
       }},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Declared before the engine, so the engine is destroyed first and the folder is removed after
    // it.
    TempDir root;
    const fs::path dataDir = c.prepare(root.path());
    // Creating the engine has to succeed even on an unusable data folder, as the trouble should
    // appear only when an event is written.
    auto engine = engineOn(dataDir);
    CustomAnalytics::clearRecordedEvents();
    LogCapture capture;
    EXPECT_NO_THROW(CustomAnalytics::logLevelStarted("F_M_1_L_", "2"));
    // The second call checks that a failed open is reported again and does not silence later
    // events, which gives the counts of 2 below.
    EXPECT_NO_THROW(CustomAnalytics::logLevelStarted("F_M_1_L_", "2"));
    // Each lost event is reported; the game's own log line and the in-process record remain.
    EXPECT_EQ(capture.count("Analytics: Error in Analytics: "), 2);
    EXPECT_EQ(capture.count("Analytics: F_M_1_L_ 2"), 2);
    EXPECT_EQ(CustomAnalytics::recordedEvents().size(), 2u);
  }
}

TEST_F(AnalyticsTest, ADamagedFileIsKeptAsideAndAFreshOneTakesTheEvent) {
  // Longer than SQLite's 100-byte file header, but starting with other text, so it is recognised
  // as damaged and not taken for a new, empty file.
  const std::string garbage = "this was never an SQLite database\n" + std::string(2000, '#');
  writeFile(dir_.path() / "analytics.db", garbage);
  auto engine = engineOn(dir_.path());
  LogCapture capture;
  EXPECT_NO_THROW(CustomAnalytics::logLevelStarted("S_M_2_L_", "3"));
  // The recovery is reported in one error line, although the event itself is saved.
  EXPECT_EQ(capture.count("Analytics: Error in Analytics: "), 1);
  EXPECT_TRUE(capture.contains("damaged"));

  std::vector<fs::path> kept;
  // The part after "damaged-" is left open, so the folder is searched by prefix; rfind with
  // position 0 matches only at the start of the name.
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    if (entry.path().filename().string().rfind("analytics.db.damaged-", 0) == 0) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(readFile(kept[0]), garbage);

  const auto rows = CustomAnalytics::readAll(dir_.path());
  // The event that came upon the damage must be the first row of the fresh file, not lost with the
  // old one.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].event, "level_started_S_M_2_L__3");

  // The fresh file works normally from then on.
  capture.clear();
  CustomAnalytics::logLevelStarted("N_M_2_L_", "4");
  EXPECT_FALSE(capture.contains("Error in Analytics"));
  // Two rows show that the later event was added to the same fresh file and did not start another
  // one.
  EXPECT_EQ(CustomAnalytics::readAll(dir_.path()).size(), 2u);
}

TEST_F(AnalyticsTest, WithoutADataFolderEventsStayInMemory) {
  LogCapture capture;
  {
    // An engine exists here but has no data folder, which differs from the call after this block,
    // where there is no engine either.
    Engine throwAway;
    CustomAnalytics::logLevelStarted("MainMenu", "_Rate");
  }
  CustomAnalytics::logLevelStarted("MainMenu", "_More");  // no engine at all
  EXPECT_FALSE(capture.contains("Error in Analytics"));
  ASSERT_EQ(CustomAnalytics::recordedEvents().size(), 2u);
  EXPECT_EQ(CustomAnalytics::recordedEvents()[1].event, "level_started_MainMenu__More");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(AnalyticsTest, TheTableKeepsABoundedHistory) {
  auto engine = engineOn(dir_.path());
  // Thousands of informational lines would flood the test output. The print level is global, so it
  // is put back right after the loop.
  setLogPrintLevel(LogLevel::Error);
  // Going 25 past the limit means that the 25 oldest events, with values 0 to 24, have to be
  // dropped.
  const int64_t total = CustomAnalytics::kMaxStoredEvents + 25;
  for (int64_t i = 0; i < total; ++i) CustomAnalytics::logLevelStarted("S_M_1_L_", std::to_string(i));
  setLogPrintLevel(LogLevel::Info);
  const fs::path file = dir_.path() / "analytics.db";
  EXPECT_EQ(queryText(file, "SELECT count(*) FROM events"), std::to_string(CustomAnalytics::kMaxStoredEvents));
  const auto newest = CustomAnalytics::readAll(dir_.path(), 1);
  ASSERT_EQ(newest.size(), 1u);
  EXPECT_EQ(newest[0].value, std::to_string(total - 1)) << "the newest events are the ones kept";
  // The oldest value left is the total minus the limit, which is 25. Adding 0 makes SQLite compare
  // the values as numbers; as text, "100" would sort before "25".
  EXPECT_EQ(queryText(file, "SELECT min(value + 0) FROM events"), std::to_string(total - CustomAnalytics::kMaxStoredEvents));
}

// Real time passes in steps of 0.1 s whatever the time scale says.
void advanceReal(Engine& engine, double seconds) {
  // Adding 0.5 rounds to the nearest step, so a product that falls just under a whole number does
  // not lose one: 0.3 s gives 3 steps.
  const int steps = static_cast<int>(seconds * 10 + 0.5);
  for (int i = 0; i < steps; ++i) engine.step(0.1);
}

struct ToastLengthCase {
  int duration;
  double seconds;
  bool warns;
};

TEST(ToastTest, AToastShowsForItsLengthOfRealTimeEvenWhileTheGameIsFrozen) {
  // Duration 0 lasts 2 s and 1 lasts 3.5 s. An unknown value such as 7 is shown for the short time
  // and adds a warning to the log.
  const ToastLengthCase cases[] = {{0, 2.0, false}, {1, 3.5, false}, {7, 2.0, true}};
  for (const ToastLengthCase& c : cases) {
    SCOPED_TRACE("duration " + std::to_string(c.duration));
    Engine engine;
    // With a scale of 0 game time stands still, so a toast timed by it would stay up and fail the
    // last check.
    engine.time().setTimeScale(0);
    LogCapture capture;
    ToastHelper::ShowToast("No Internet Connection", c.duration);
    EXPECT_TRUE(hasExactLine(capture, "Toast: No Internet Connection"));
    EXPECT_EQ(capture.contains("neither 0 (short) nor 1 (long)"), c.warns);

    auto* service = engine.findService<ToastService>();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(service->current());
    EXPECT_EQ(service->current()->text, "No Internet Connection");
    EXPECT_DOUBLE_EQ(service->current()->totalSeconds, c.seconds);

    // For the 2 s toast the checks fall at 1.0 s, still fully opaque, at 1.8 s, partly faded, and
    // at 2.1 s, gone. For the 3.5 s toast they fall at 2.5, 3.3 and 3.6 s.
    advanceReal(engine, c.seconds - 1.0);
    ASSERT_TRUE(service->current());
    EXPECT_FLOAT_EQ(service->current()->alpha, 1.0f);
    advanceReal(engine, 0.8);
    ASSERT_TRUE(service->current()) << "still up 0.2 s before the end";
    EXPECT_GT(service->current()->alpha, 0.0f);
    EXPECT_LT(service->current()->alpha, 1.0f) << "fading out near the end";
    advanceReal(engine, 0.3);
    EXPECT_FALSE(service->current());
    EXPECT_EQ(engine.time().time(), 0.0) << "the game was frozen the whole time";
    // The list of shown toasts keeps its entry after the toast has ended, so it can be checked
    // here although current() is already empty.
    EXPECT_EQ(service->shownToasts(), std::vector<std::string>{"No Internet Connection"});
  }
}

TEST(ToastTest, ANewToastReplacesTheCurrentOneWithItsFullTime) {
  Engine engine;
  ToastHelper::ShowToast("first", 0);
  // The first toast would end at 2.0 s. The second is shown at 1.5 s and gets its own full 2 s, so
  // it is still up at 2.5 s and gone by 3.7 s, past its end at 3.5 s.
  advanceReal(engine, 1.5);
  ToastHelper::ShowToast("second", 0);
  auto& service = engine.service<ToastService>();
  ASSERT_TRUE(service.current());
  EXPECT_EQ(service.current()->text, "second");
  // Past the end of the first toast, the second is still up.
  advanceReal(engine, 1.0);
  ASSERT_TRUE(service.current());
  EXPECT_EQ(service.current()->text, "second");
  advanceReal(engine, 1.2);
  EXPECT_FALSE(service.current());
  // Being replaced does not remove the first toast from the history.
  EXPECT_EQ(service.shownToasts(), (std::vector<std::string>{"first", "second"}));
}

TEST(ToastTest, WithoutAnEngineAToastIsOnlyLogged) {
  // The test means nothing if an engine is still current, so it stops here in that case.
  ASSERT_EQ(Engine::currentOrNull(), nullptr);
  LogCapture capture;
  EXPECT_NO_THROW(ToastHelper::ShowToast("No Internet Connection", 0));
  EXPECT_TRUE(hasExactLine(capture, "Toast: No Internet Connection"));
  Engine engine;
  // An engine created afterwards has no toast service, so the earlier toast was not kept back to
  // be shown later.
  EXPECT_EQ(engine.findService<ToastService>(), nullptr);
}

}  // namespace
}  // namespace hunter

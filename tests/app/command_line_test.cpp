// The command line: what each accepted line asks for, one clear line and exit code 2 for every
// malformed one, per-command help, and the data-files folder from HUNTER_ASSETS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "fixtures/TempDir.h"
#include "fixtures/TestNames.h"

namespace hunter {
namespace {

// Splits on spaces; '' stands for an empty argument.
ParsedCommandLine parse(const std::string& line) {
  // Word 0 is the program name, as in a real argv, so the words of the line start at index 1.
  std::vector<std::string> words{"hunter"};
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w == "''" ? "" : w);
  std::vector<const char*> argv;
  // The pointers lead into words, so it must be complete by now: another push_back could move the
  // strings and leave them dangling. Whatever the result keeps has to be a copy, since words is
  // gone on return.
  for (const std::string& w : words) argv.push_back(w.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// One row of the table: a line, the command it selects and a check of its options. check is a
// plain function pointer, so the lambdas used for it cannot capture anything.
struct Accepted {
  const char* line;
  const char* command;
  void (*check)(const AppOptions&);
};

class AcceptedLine : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedLine, AsksForWhatItSays) {
  ParsedCommandLine p = parse(GetParam().line);
  // An accepted line leaves exitCode empty; if it is set, text says why the line was refused.
  ASSERT_FALSE(p.exitCode) << p.text;
  EXPECT_EQ(p.options.command, GetParam().command);
  GetParam().check(p.options);
}

// The --data-dir rows place the option both before and after the command, as both orders must
// work. Rows that leave something out check its default, such as "show" for a bare store. Test
// names are made from the line alone, so each line may appear only once: GoogleTest refuses
// duplicate names.
INSTANTIATE_TEST_SUITE_P(
    Lines, AcceptedLine,
    ::testing::Values(
        Accepted{"", "", [](const AppOptions& o) { EXPECT_FALSE(o.headless); }},
        Accepted{"--headless --frames 30", "",
                 [](const AppOptions& o) {
                   EXPECT_TRUE(o.headless);
                   EXPECT_EQ(o.frames, 30);
                 }},
        Accepted{"play --level 3 --bot", "play",
                 [](const AppOptions& o) {
                   EXPECT_EQ(o.level, 3);
                   EXPECT_TRUE(o.bot);
                   // The line has no --frames, so no frame count may be recorded.
                   EXPECT_FALSE(o.frames);
                 }},
        Accepted{"play --level 0 --wanted 4 --gun 2 --script s.txt", "play",
                 [](const AppOptions& o) {
                   // 0 is an accepted level and must come through as given.
                   EXPECT_EQ(o.level, 0);
                   EXPECT_EQ(o.wanted, 4);
                   EXPECT_EQ(o.gun, 2);
                   EXPECT_EQ(o.scriptFile, "s.txt");
                 }},
        Accepted{"--data-dir /tmp/a play --level 2", "play", [](const AppOptions& o) { EXPECT_EQ(o.dataDir, "/tmp/a"); }},
        Accepted{"play --level 2 --data-dir /tmp/b", "play", [](const AppOptions& o) { EXPECT_EQ(o.dataDir, "/tmp/b"); }},
        Accepted{"play --level 29 --bot --window --no-vsync --frames 600 --frame-stats", "play",
                 [](const AppOptions& o) {
                   EXPECT_TRUE(o.window && o.noVsync && o.frameStats);
                   EXPECT_EQ(o.frames, 600);
                 }},
        Accepted{"campaign --bot", "campaign", [](const AppOptions& o) { EXPECT_TRUE(o.bot); }},
        Accepted{"screenshot --level 2 --bot --frames 60 shot.png", "screenshot",
                 [](const AppOptions& o) {
                   // The file name belongs to no option, so it ends up in args.
                   EXPECT_EQ(o.args, std::vector<std::string>{"shot.png"});
                   EXPECT_EQ(o.frames, 60);
                   // No scene is named on the line, so this is the default.
                   EXPECT_EQ(o.scene, "DemoScene");
                 }},
        Accepted{"store", "store", [](const AppOptions& o) { EXPECT_EQ(o.args, std::vector<std::string>{"show"}); }},
        Accepted{"store reset --data-dir /tmp/c", "store",
                 [](const AppOptions& o) {
                   EXPECT_EQ(o.args, std::vector<std::string>{"reset"});
                   EXPECT_EQ(o.dataDir, "/tmp/c");
                 }},
        Accepted{"--data-dir /tmp/d store show", "store", [](const AppOptions& o) { EXPECT_EQ(o.dataDir, "/tmp/d"); }},
        Accepted{"events --data-dir /tmp/e", "events", [](const AppOptions& o) { EXPECT_EQ(o.dataDir, "/tmp/e"); }},
        Accepted{"--demo --seconds 2.5", "demo", [](const AppOptions& o) { EXPECT_EQ(o.seconds, 2.5); }},
        Accepted{"demo --frames 10", "demo", [](const AppOptions& o) { EXPECT_EQ(o.frames, 10); }}),
    [](const ::testing::TestParamInfo<Accepted>& i) { return testing::caseName(i.param.line); });

// The fragment is only a piece of the message, so the wording around it can change without
// breaking the row.
struct Rejected {
  const char* line;
  const char* fragment;  // in the one line printed
};

class RejectedLine : public ::testing::TestWithParam<Rejected> {};

TEST_P(RejectedLine, SaysWhyOnOneLineWithExitCodeTwo) {
  ParsedCommandLine p = parse(GetParam().line);
  // Reading *p.exitCode while it is empty would be undefined behaviour, so the test stops here if
  // it is not set.
  ASSERT_TRUE(p.exitCode);
  EXPECT_EQ(*p.exitCode, 2);
  EXPECT_NE(p.text.find(GetParam().fragment), std::string::npos) << p.text;
  // Has to come before the next check. For an empty text, find returns npos and size() - 1 wraps
  // round to the same value, so the two would compare equal.
  ASSERT_FALSE(p.text.empty());
  // The first newline must also be the last character, which rules out a second line as well as a
  // missing line end.
  EXPECT_EQ(p.text.find('\n'), p.text.size() - 1) << "one line: " << p.text;
  // With position 0, rfind can match only at the very start, which makes this a test for the
  // prefix.
  EXPECT_EQ(p.text.rfind("hunter", 0), 0u) << p.text;
}

// The numeric rows cover values out of range, a missing value and a word where a number belongs.
// Others give a command an option that only another one takes: campaign refuses --level and
// --data-dir, which play accepts. Empty folder names are tried on both sides of the command.
INSTANTIATE_TEST_SUITE_P(
    Lines, RejectedLine,
    ::testing::Values(Rejected{"frob", "unknown command 'frob'"}, Rejected{"--no-such-option", "--no-such-option"},
                      Rejected{"play --frob", "hunter play:"}, Rejected{"play --level 31", "--level"},
                      Rejected{"play --level", "--level"}, Rejected{"play --wanted 25", "--wanted"},
                      Rejected{"play --gun 10", "--gun"}, Rejected{"play --frames -1", "whole number of frames"},
                      Rejected{"play --frames lots", "--frames"}, Rejected{"--seconds -2 --demo", "number of seconds"},
                      Rejected{"play --window --headless", "excludes"}, Rejected{"campaign --level 3", "--level"},
                      Rejected{"campaign --bot --data-dir /tmp/hunter-saves", "--data-dir"},
                      Rejected{"screenshot", "OUT.png"}, Rejected{"store frob", "frob"},
                      Rejected{"--data-dir '' store show", "--data-dir: needs a folder"},
                      Rejected{"store show --data-dir ''", "--data-dir: needs a folder"},
                      Rejected{"play --data-dir ''", "--data-dir: needs a folder"},
                      Rejected{"play --assets-dir ''", "--assets-dir: needs a folder"},
                      Rejected{"play --assets-dir /nonexistent/hunter-assets", "/nonexistent/hunter-assets"}),
    [](const ::testing::TestParamInfo<Rejected>& i) { return testing::caseName(i.param.line); });

// Asking for help is a success, so it also sets exitCode, but to 0 where a malformed line gives 2.
TEST(CommandLineHelp, EachCommandListsItsOwnOptions) {
  struct Case {
    const char* line;
    // Both lists are matched as plain substrings of the whole help text, so a word from hasNot
    // fails the test even in a descriptive sentence.
    std::vector<const char*> has, hasNot;
  } cases[] = {
      // The game opens on its first screen, whatever level is unlocked.
      {"--help", {"play", "campaign", "screenshot", "store", "events", "demo", "--data-dir", "main menu"},
       {"--scene", "newest unlocked"}},
      {"play --help", {"--level", "--wanted", "--window", "--assets-dir", "HUNTER_ASSETS"}, {"--scene", "--seconds"}},
      {"screenshot --help", {"--scene", "OUT.png", "--level"}, {"--window"}},
      {"campaign --help", {"--bot", "--assets-dir"}, {"--level", "--window", "--data-dir"}},
      {"store reset --help", {"--data-dir"}, {"--level", "--bot"}},
  };
  for (const Case& c : cases) {
    // Adds the line to each failure reported in this pass of the loop, as the checks on exitCode
    // do not name it.
    SCOPED_TRACE(c.line);
    ParsedCommandLine p = parse(c.line);
    ASSERT_TRUE(p.exitCode);
    EXPECT_EQ(*p.exitCode, 0);
    for (const char* w : c.has) EXPECT_NE(p.text.find(w), std::string::npos) << w << " missing in\n" << p.text;
    for (const char* w : c.hasNot) EXPECT_EQ(p.text.find(w), std::string::npos) << w << " listed in\n" << p.text;
  }
}

// Parses under each setting of the variable first and checks only after it has been removed. An
// ASSERT that fails returns at once, and an earlier one would leave HUNTER_ASSETS set for later
// tests.
TEST(CommandLineAssets, EnvironmentNamesTheFolderAndTheOptionWins) {
  // Both folders have to exist while the lines are parsed, because a folder that does not exist is
  // refused.
  testing::TempDir fromEnv("hunter-assets-env"), fromOption("hunter-assets-opt");
  ::setenv("HUNTER_ASSETS", fromEnv.path().c_str(), 1);
  ParsedCommandLine env = parse("play --level 1");
  // The variable still names the other folder here, so the result shows which of the two wins.
  ParsedCommandLine option = parse("play --assets-dir " + fromOption.path().string());
  ::setenv("HUNTER_ASSETS", "/nonexistent/hunter-assets", 1);
  // A bad folder from the variable is refused just like one from the option, here for a command
  // other than play.
  ParsedCommandLine missing = parse("campaign --bot");
  ::unsetenv("HUNTER_ASSETS");
  // With neither the variable nor the option, parsing still succeeds and the folder is simply left
  // empty.
  ParsedCommandLine none = parse("play");
  ASSERT_FALSE(env.exitCode) << env.text;
  EXPECT_EQ(env.options.assetsDir, fromEnv.path().string());
  ASSERT_FALSE(option.exitCode) << option.text;
  EXPECT_EQ(option.options.assetsDir, fromOption.path().string());
  ASSERT_TRUE(missing.exitCode);
  EXPECT_EQ(*missing.exitCode, 2);
  EXPECT_NE(missing.text.find("/nonexistent/hunter-assets"), std::string::npos) << missing.text;
  ASSERT_FALSE(none.exitCode);
  EXPECT_TRUE(none.options.assetsDir.empty());
}

}  // namespace
}  // namespace hunter

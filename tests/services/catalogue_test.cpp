// The promotion catalogue of the service layer and its request handler, against a local server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fixtures/LocalHttpServer.h"
#include "fixtures/TempDir.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "services/HttpService.h"
#include "services/NetworkHandler.h"
#include "services/ServiceLayer.h"
#include "services/WendamoAds.h"
#include "services/Wendamolocal.h"

namespace hunter {
namespace {
using testing::LocalHttpServer;

// Records what a handler reports.
class RecordingDelegate : public Clonable<RecordingDelegate, FabloraNetworkHandlerDelegate> {
 public:
  // The texts arrive as views that may not outlive the call, so they are copied into strings.
  std::vector<std::string> failures;
  std::vector<std::string> successes;
  void NetworkCallFailure(std::string_view text) override { failures.emplace_back(text); }
  void NetworkCallSuccess(std::string_view text) override { successes.emplace_back(text); }
};

// Joins a local server with an engine that is stepped by hand. Replies are produced on another
// thread but are looked for between frames on the test's own thread.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The catalogue is static and would carry addresses and entries from one test to the next, so
    // it is cleared on both sides of each test.
    WendamoAds::resetCatalogue();
    // Forcing the network to count as reachable keeps the tests independent of the machine's own
    // connection; the offline tests override it again.
    engine.app().setReachabilityOverride(true);
  }
  void TearDown() override { WendamoAds::resetCatalogue(); }
  // Frames until `done` holds, for at most ten seconds of wall time (the reply comes from another
  // thread, however busy the machine is).
  bool stepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      engine.step();
      // The short sleep gives the server's thread time to run, where stepping without a pause
      // would only burn frames.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Asks once more after the loop, so a reply handled in the very last step still counts.
    return done();
  }
  RecordingDelegate& delegate() { return engine.createObject("Callback").addComponent<RecordingDelegate>(); }

  // Declared before the engine and therefore destroyed after it, so the server is still there
  // while the engine shuts down.
  LocalHttpServer server;
  Engine engine;
};

TEST_F(CatalogueTest, SeturlPicksTheAddressByType) {
  WendamoAds::UR = "http://a/catalogue";
  WendamoAds::AUR = "http://b/catalogue";
  NetworkHandler handler(&delegate());
  // A marker value: type 7 matches neither known type, so the address must come out unchanged. The
  // two known types are tried afterwards, since they overwrite it.
  handler.url = "kept";
  Wendamolocal::xmltype = 7;
  handler.seturl();
  EXPECT_EQ(handler.url, "kept");
  Wendamolocal::xmltype = Wendamolocal::kFallback;
  handler.seturl();
  EXPECT_EQ(handler.url, WendamoAds::AUR);
  Wendamolocal::xmltype = Wendamolocal::kCatalogue;
  handler.seturl();
  EXPECT_EQ(handler.url, WendamoAds::UR);
}

// The status is the full status text with its code and reason. The name becomes part of the test's
// name, so it must be unique and hold only letters, digits or underscores, as GoogleTest requires.
struct ReplyCase {
  const char* name;
  std::string status;
  std::string body;
  bool success;
  std::string reported;  // the text given to the callback
};

class HandlerReplyTest : public CatalogueTest, public ::testing::WithParamInterface<ReplyCase> {};

// Sends one request and checks the kind of report, its text and that there was just one.
TEST_P(HandlerReplyTest, ReportsTheReplyOnce) {
  const ReplyCase& c = GetParam();
  server.serve("/catalogue", c.body, c.status);
  RecordingDelegate& callback = delegate();
  NetworkHandler handler(&callback);
  handler.url = server.url("/catalogue");
  handler.Package("anything");
  // Waits for a report of either kind, so a wrong one fails the checks below at once instead of
  // running into the ten-second limit.
  ASSERT_TRUE(stepUntil([&] { return callback.failures.size() + callback.successes.size() > 0; }));
  // A few more frames give a second, unwanted report the chance to appear before the count is
  // checked.
  engine.runFrames(5);
  const auto& reports = c.success ? callback.successes : callback.failures;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(callback.failures.size() + callback.successes.size(), 1u);
  EXPECT_EQ(reports[0], c.reported);
  // A handler serves one request: sending again reaches nobody.
  handler.Package("again");
  engine.runFrames(5);
  EXPECT_EQ(callback.failures.size() + callback.successes.size(), 1u);
}

// A 200 status is not enough for success: the site-info page is reported as a failure with a fixed
// text. For a 500 status with an empty body the report is made from the code, "HTTP 500".
INSTANTIATE_TEST_SUITE_P(Replies, HandlerReplyTest,
                         ::testing::Values(ReplyCase{"Body", "200 OK", "{\"icons\":[]}", true, "{\"icons\":[]}"},
                                           ReplyCase{"SiteInfo", "200 OK", "<html>site-info</html>", false, "No Ad File Found"},
                                           ReplyCase{"ServerError", "500 Internal Server Error", "", false, "HTTP 500"}),
                         [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(CatalogueTest, OfflineSendsNothingAndCallsNobody) {
  engine.app().setReachabilityOverride(false);
  // The server would answer if asked, so the zero requests counted below show that the handler
  // stopped before sending.
  server.serve("/catalogue", "{}");
  RecordingDelegate& callback = delegate();
  LogCapture log;
  NetworkHandler handler(&callback);
  handler.url = server.url("/catalogue");
  handler.Package("x");
  engine.runFrames(20);
  EXPECT_TRUE(log.contains("Internet Not Available..."));
  EXPECT_EQ(server.requests("/catalogue"), 0);
  EXPECT_TRUE(callback.failures.empty() && callback.successes.empty());
}

TEST_F(CatalogueTest, ServiceLayerFetchesTheConfiguredCatalogueAndFallsBack) {
  // This reply arrives with a good status but is not a catalogue, which is what sends the service
  // layer on to the second address.
  server.serve("/broken", "<html>site-info</html>");
  // The list mixes usable and unusable entries. The number 5 and the ftp address are dropped, and
  // the https and http ones are kept in their order, so two of four remain.
  server.serve("/catalogue", R"({"icons": ["https://cdn.example/i/com.maker.a.png", 5, "ftp://x/y.png",
                                 "http://cdn.example/i/com.maker.b.png"]})");
  engine.store().setString(WendamoAds::kCatalogueUrlKey, server.url("/broken"));
  engine.store().setString(WendamoAds::kFallbackUrlKey, server.url("/catalogue"));
  ensureServiceLayer(engine);
  ASSERT_TRUE(stepUntil([] { return !WendamoAds::arlist.empty(); }));
  EXPECT_EQ(WendamoAds::arlist, (std::vector<std::string>{"https://cdn.example/i/com.maker.a.png",
                                                          "http://cdn.example/i/com.maker.b.png"}));
  // Both lists are filled from the same reply and must match entry by entry.
  EXPECT_EQ(WendamoAds::arrpackages, WendamoAds::arlist);
  // One request to the first address shows that it is not tried again before the fallback is used.
  EXPECT_EQ(server.requests("/broken"), 1);
}

TEST_F(CatalogueTest, TheLastGoodCatalogueServesAnOfflineStart) {
  const std::string reply = R"({"icons": ["https://cdn.example/i/com.maker.a.png"]})";
  server.serve("/catalogue", reply);
  engine.store().setString(WendamoAds::kCatalogueUrlKey, server.url("/catalogue"));
  ensureServiceLayer(engine);
  ASSERT_TRUE(stepUntil([] { return !WendamoAds::arlist.empty(); }));
  // The reply is stored exactly as it was received, not as the filtered list.
  EXPECT_EQ(engine.store().getString(WendamoAds::kSavedCatalogueKey), reply);

  // The next start, offline: the saved catalogue, and no request.
  WendamoAds::resetCatalogue();
  // The new engine has its own store, so the address and the saved reply are copied in by hand;
  // the static catalogue was emptied just before, so what appears can only come from that saved
  // text.
  Engine next;
  next.store().setString(WendamoAds::kCatalogueUrlKey, server.url("/catalogue"));
  next.store().setString(WendamoAds::kSavedCatalogueKey, reply);
  next.app().setReachabilityOverride(false);
  ensureServiceLayer(next);
  next.runFrames(5);
  EXPECT_EQ(WendamoAds::arlist, std::vector<std::string>{"https://cdn.example/i/com.maker.a.png"});
  // The single request is the one from the first start; the offline start added none.
  EXPECT_EQ(server.requests("/catalogue"), 1);
}

TEST_F(CatalogueTest, NoAddressMeansNoRequest) {
  // A saved catalogue alone is not enough: with no address configured it is left unread and the
  // list stays empty.
  engine.store().setString(WendamoAds::kSavedCatalogueKey, R"({"icons": ["https://cdn.example/i/a.png"]})");
  ensureServiceLayer(engine);
  engine.runFrames(10);
  EXPECT_TRUE(WendamoAds::arlist.empty());
  // findService only looks for a service, so null means that the HTTP service was not even
  // created.
  EXPECT_EQ(engine.findService<HttpService>(), nullptr);
}

TEST_F(CatalogueTest, MalformedCataloguesKeepTheOldOne) {
  // A good list is loaded first, so that each refused text below can be seen to leave it in place.
  ASSERT_TRUE(WendamoAds::loadCatalogue(R"({"icons": ["https://x/a.png"]})"));
  // Covers an empty text, broken JSON, a wrong outer type, a list that is not an array, and lists
  // in which no entry is usable. Single bad entries are skipped elsewhere, but a list left with
  // none is refused. The last literal needs its own delimiter because its text contains a bracket
  // followed by a quote, which would end a plain raw string.
  for (const char* bad : {"", "not json", "[1,2]", R"({"icons": "https://x/b.png"})", R"({"icons": [1, null]})",
                          R"j({"icons": ["javascript:alert(1)"]})j"}) {
    std::string error;
    EXPECT_FALSE(WendamoAds::loadCatalogue(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_EQ(WendamoAds::arlist, std::vector<std::string>{"https://x/a.png"}) << bad;
  }
  std::string many = R"({"icons": [)";
  // Ten entries too many: the list is cut to the limit and still accepted. The same address is
  // repeated throughout, so duplicates are evidently not merged.
  for (size_t i = 0; i < WendamoAds::kMaxEntries + 10; ++i) many += (i ? "," : "") + std::string(R"("https://x/a.png")");
  ASSERT_TRUE(WendamoAds::loadCatalogue(many + "]}"));
  EXPECT_EQ(WendamoAds::arlist.size(), WendamoAds::kMaxEntries);
}

}  // namespace
}  // namespace hunter

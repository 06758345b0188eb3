// The cross-promotion icon against a catalogue and icons served from 127.0.0.1: product names,
// switching and sliding, the icon cache, offline starts, and servers that misbehave.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ads/AdsTestSupport.h"
#include "ads/MiniADdIcon_script.h"
#include "ads/PromoProduct.h"
#include "content/PromoIcon.h"
#include "fixtures/LocalHttpServer.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "services/HttpService.h"
#include "services/WendamoAds.h"

namespace hunter {
namespace {
namespace fs = std::filesystem;
using testing::LocalHttpServer;
using testing::stepSeconds;
using testing::stepUntil;

struct NameCase {
  const char* name;
  std::string address;
  std::string product;
};

class ProductNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProductNameTest, TakesTheLastPathElementWithoutItsExtension) {
  EXPECT_EQ(PromoProduct::GetProductName(GetParam().address), GetParam().product);
}

// When the address holds both a slash and a dot, the name runs from the last slash to the last dot
// after it, or to the end: com.maker.v2.jpg gives com.maker.v2, and deerhunt stays whole because
// the dot is in the host name. Text lacking a slash or a dot comes back unchanged, as icons/deer
// does. A trailing slash gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ProductNameTest,
    ::testing::Values(NameCase{"IconAddress", "https://cdn.example/icons/com.maker.deer.png", "com.maker.deer"},
                      NameCase{"LastDotOnly", "https://cdn.example/a/com.maker.v2.jpg", "com.maker.v2"},
                      NameCase{"NoDotInLastElement", "https://cdn.example/icons/deerhunt", "deerhunt"},
                      NameCase{"NoSlash", "com.maker.deer.png", "com.maker.deer.png"},
                      NameCase{"NoDot", "icons/deer", "icons/deer"},
                      NameCase{"Plain", "deer", "deer"},
                      NameCase{"TrailingSlash", "https://cdn.example/icons/", ""},
                      NameCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

struct CheckCase {
  const char* name;
  std::string product;
  bool accepted;
};

class ProductCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ProductCheckTest, OnlyStoreNamesNameACacheFileOrAStoreLink) {
  const CheckCase& c = GetParam();
  // checkedName, cacheFile and storeLink must give one verdict: a refused name has no cache file
  // and an empty link.
  EXPECT_EQ(PromoProduct::checkedName(c.product).has_value(), c.accepted);
  const auto file = PromoProduct::cacheFile("/data", c.product);
  EXPECT_EQ(file.has_value(), c.accepted);
  if (file) {
    EXPECT_EQ(file->parent_path(), fs::path("/data"));
    EXPECT_EQ(file->filename().string(), c.product + ".png");
  }
  EXPECT_EQ(PromoProduct::storeLink(c.product), c.accepted ? "market://details?id=" + c.product : "");
}

// The Nul case passes the length 6 because a plain literal would stop at the zero byte and test
// just "deer", an acceptable name. The .db names consist of accepted characters and are refused
// all the same. A name of exactly kMaxNameLength characters is still allowed.
INSTANTIATE_TEST_SUITE_P(
    Names, ProductCheckTest,
    ::testing::Values(CheckCase{"StoreIdentifier", "com.maker.deer", true}, CheckCase{"Underscores", "com.maker_2.deer_hunt", true},
                      CheckCase{"SingleWord", "deerhunt", true}, CheckCase{"Empty", "", false},
                      CheckCase{"DotDot", "..", false}, CheckCase{"Dot", ".", false},
                      CheckCase{"Hidden", ".deer", false}, CheckCase{"ParentPath", "../../x", false},
                      CheckCase{"Slash", "a/b", false}, CheckCase{"Backslash", "a\\b", false},
                      CheckCase{"Nul", std::string("deer\0x", 6), false}, CheckCase{"Space", "deer hunt", false},
                      CheckCase{"Dash", "deer-hunt", false}, CheckCase{"Settings", "settings.db", false},
                      CheckCase{"SettingsUpperCase", "Settings.DB", false}, CheckCase{"Analytics", "analytics.db", false},
                      CheckCase{"Longest", std::string(PromoProduct::kMaxNameLength, 'a'), true},
                      CheckCase{"TooLong", std::string(300, 'a'), false}, CheckCase{"Query", "deer?x=1", false},
                      CheckCase{"Percent", "%2e%2e", false}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// A menu canvas with the promotion icon, on an engine whose data folder holds the icon cache.
class PromoIconTest : public ::testing::Test {
 protected:
  void SetUp() override { WendamoAds::resetCatalogue(); }
  void TearDown() override {
    // The engine goes first, so no live icon is left to react when the static catalogue is
    // emptied.
    engine_.reset();
    WendamoAds::resetCatalogue();
  }

  void start(bool online = true) {
    // The data folder doubles as the assets folder. A later start() in the same test finds the
    // icons that an earlier one cached there.
    engine_ = testing::startGame(data_.path(), data_.path(), online);
    // Store links are recorded in openedUrls() and not opened, so a test can read what a tap asked
    // for.
    engine_->app().setUrlOpener(AppServices::recordOnlyOpener());
    engine_->beginBatch();
    GameObject& canvas = engine_->createObject("Menu");
    canvas.addComponent<Canvas>();
    canvas.addComponent<UiRect>().stretch();
    icon_ = &buildPromoIcon(*engine_, canvas);
    engine_->endBatch();
    promo_ = icon_->getComponent<MiniADdIcon_script>();
    // Short limits keep the misbehaving servers' cases quick.
    promo_->connectSeconds = 1;
    promo_->downloadSeconds = 1;
  }
  void catalogue(std::vector<std::string> icons) {
    // Copied here and moved in the next line: the other way round, this list would receive an
    // emptied vector.
    WendamoAds::arlist = icons;
    WendamoAds::arrpackages = std::move(icons);
  }
  std::string serveIcon(const std::string& product, uint8_t shade = 200) {
    const std::string path = "/icons/" + product + ".png";
    // The shade becomes the red value of every pixel, so showing() can later tell which icon is on
    // screen.
    server_.serve(path, testing::pngBytes(4, 4, shade), "200 OK", "Content-Type: image/png\r\n");
    return server_.url(path);
  }
  std::shared_ptr<Sprite> shownSprite() const {
    UiImage* image = icon_->getComponent<UiImage>();
    return image->enabled() ? image->sprite : nullptr;
  }
  bool showing(uint8_t shade) const {
    auto sprite = shownSprite();
    return sprite && sprite->texture()->image().pixels[0] == shade;
  }
  fs::path cached(const std::string& product) const { return data_.path() / (product + ".png"); }
  int pngFilesInData() const {
    int n = 0;
    // Adds 1 for each .png directly in the folder, whatever its name, so a file cached under an
    // unexpected name is counted too.
    for (const auto& entry : fs::directory_iterator(data_.path())) n += entry.path().extension() == ".png";
    return n;
  }
  Engine& engine() { return *engine_; }
  // Steps frames that take no game time until the icon being loaded is shown: however long the
  // download takes on a busy machine, the promotion's real-time timers (the first choice at 2 s,
  // the first slide at 4 s) have not moved on meanwhile, so the cases see them at their times.
  bool iconShown() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (shownSprite() == nullptr) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine().step(0.0);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  // Game seconds in which every icon load finishes before game time moves on.
  void run(double seconds, const std::function<void()>& eachFrame = {}) {
    stepSeconds(engine(), seconds, eachFrame, [this] {
      // Settled means that neither loading sequence is running. Each frame of run() waits for that
      // first, so a slow download does not shift the switch and slide times that the tests
      // compare.
      return promo_->runningSequences("GetAddPackage") == 0 && promo_->runningSequences("temporaryload_icon") == 0;
    });
  }

  testing::TempDir data_{"hunter-promo"};
  LocalHttpServer server_;
  std::unique_ptr<Engine> engine_;
  // Both pointers refer to objects inside engine_: they are invalid after engine_.reset() until
  // start() sets them again.
  GameObject* icon_ = nullptr;
  MiniADdIcon_script* promo_ = nullptr;
};

TEST_F(PromoIconTest, EmptyCatalogueKeepsTheIconHiddenAndRequestsNothing) {
  start();
  engine().runFrames(30);
  EXPECT_FALSE(icon_->activeSelf());
  // The service was not even created, which is a stronger check than counting requests at one
  // server.
  EXPECT_EQ(engine().findService<HttpService>(), nullptr);
}

TEST_F(PromoIconTest, ACatalogueArrivingLaterShowsTheHiddenIcon) {
  const std::string address = serveIcon("com.maker.deer");
  start();
  engine().runFrames(5);
  ASSERT_FALSE(icon_->activeSelf());
  ASSERT_TRUE(WendamoAds::loadCatalogue(R"({"icons": [")" + address + R"("]})"));
  // No frame runs between loading and this check, so the load itself has to bring the hidden icon
  // back.
  EXPECT_TRUE(icon_->activeSelf());
  ASSERT_TRUE(iconShown());
  EXPECT_EQ(promo_->tempaddpackage, "com.maker.deer");
}

TEST_F(PromoIconTest, ShowsTheIconAndATapOpensItsStorePage) {
  catalogue({serveIcon("com.maker.deer")});
  start();
  ASSERT_TRUE(iconShown());
  EXPECT_EQ(promo_->tempaddpackage, "com.maker.deer");
  EXPECT_TRUE(fs::exists(cached("com.maker.deer")));
  EXPECT_EQ(testing::readFile(cached("com.maker.deer")), testing::pngBytes(4, 4, 200)) << "kept as sent";
  icon_->getComponent<Button>()->click();
  ASSERT_EQ(engine().app().openedUrls().size(), 1u);
  EXPECT_EQ(engine().app().openedUrls()[0], "market://details?id=com.maker.deer");
}

TEST_F(PromoIconTest, ProductsWithUnsafeNamesAreShownFromMemoryWithoutAStoreLink) {
  // The dash makes PromoProduct::checkedName refuse the name, which rules out both a cache file
  // and a store link. The icon can still be shown from the downloaded bytes.
  catalogue({serveIcon("deer-hunt")});
  start();
  ASSERT_TRUE(iconShown());
  EXPECT_EQ(pngFilesInData(), 0);
  EXPECT_EQ(promo_->miniicon_url, "");
  icon_->getComponent<Button>()->click();
  EXPECT_TRUE(engine().app().openedUrls().empty());
}

TEST_F(PromoIconTest, SingleProductCatalogueGivesUpAfterThirteenPicksAndSlidesToItself) {
  // The icon comes slowly, as from a busy machine: the timers below still meet it at their times.
  const std::string path = "/icons/com.maker.only.png";
  server_.route(path, [](const LocalHttpServer::Reply& r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    r.whole("200 OK", testing::pngBytes(4, 4), "Content-Type: image/png\r\n");
  });
  const std::string address = server_.url(path);
  catalogue({address});
  start();
  ASSERT_TRUE(iconShown());
  run(2.1);
  // With one product each pick repeats the icon on show, so the choice runs to its limit:
  // kMaxRepeatedPicks repeats and one pick more, the thirteen of the test's name. It then settles
  // for the same product and its repeat counter is back at 0.
  EXPECT_EQ(promo_->picksOfLastChoice, MiniADdIcon_script::kMaxRepeatedPicks + 1);
  EXPECT_EQ(promo_->switchtempaddpackage, "com.maker.only");
  EXPECT_EQ(promo_->recursivecalls, 0);
  bool slid = false;
  float leftmost = promo_->startMarker.x;
  // These 4 s cover the slide due at 4 s. The furthest left position is collected frame by frame,
  // since the icon is back at its start by the end.
  run(4, [&] {
    slid = slid || promo_->checktransition;
    leftmost = std::min(leftmost, promo_->localPosition().x);
  });
  EXPECT_TRUE(slid);
  EXPECT_NEAR(leftmost, -kPromoIconSize, 200.0 / 60) << "slides to the left by its width, give or take a frame";
  EXPECT_FALSE(promo_->checktransition);
  EXPECT_EQ(promo_->localPosition(), promo_->startMarker);
  EXPECT_EQ(promo_->tempaddpackage, "com.maker.only");
  EXPECT_EQ(server_.requests("/icons/com.maker.only.png"), 1) << "the next icon came from the cache";
}

TEST_F(PromoIconTest, AProductListedThreeTimesStaysSixSecondsBetweenSlides) {
  const std::string a = serveIcon("com.maker.a", 10);
  const std::string b = serveIcon("com.maker.b", 20);
  catalogue({a, a, a, b});
  start();
  ASSERT_TRUE(iconShown());
  // For each slide: when it ended and which product it ended on; and when each slide began.
  std::vector<std::pair<double, std::string>> ends;
  std::vector<double> starts;
  bool sliding = false;
  run(24, [&] {
    // A slide begins where checktransition turns true and ends where it turns false, so each frame
    // is compared with the state kept from the one before.
    if (promo_->checktransition && !sliding) starts.push_back(engine().time().realTime());
    if (!promo_->checktransition && sliding) ends.emplace_back(engine().time().realTime(), promo_->tempaddpackage);
    sliding = promo_->checktransition;
  });
  ASSERT_GE(ends.size(), 3u);
  int checked = 0;
  // starts[0] comes before ends[0], so the pause after slide i runs from ends[i] to starts[i + 1].
  // The expected pause is 2 s per listing: com.maker.a is listed three times, 3 x 2 = 6 s, and
  // com.maker.b once, 2 s.
  for (size_t i = 0; i + 1 < ends.size() && i + 1 < starts.size(); ++i) {
    const double pause = starts[i + 1] - ends[i].first;
    const double expected = ends[i].second == "com.maker.a" ? 6.0 : 2.0;
    EXPECT_NEAR(pause, expected, 0.05) << "after sliding to " << ends[i].second;
    checked += ends[i].second == "com.maker.a";
  }
  // Without this the test could pass having measured pauses after com.maker.b alone.
  EXPECT_GE(checked, 1);
}

TEST_F(PromoIconTest, TimersRunOnRealTimeWhileTheGameIsFrozen) {
  catalogue({serveIcon("com.maker.a", 10), serveIcon("com.maker.b", 20)});
  start();
  ASSERT_TRUE(iconShown());
  const std::string first = promo_->tempaddpackage;
  engine().time().setTimeScale(0);
  // run() counts real time, so it ends even though game time stands still. Six seconds go past the
  // first slide at 4 s, by which the other product should have taken over.
  run(6);
  EXPECT_NE(promo_->tempaddpackage, first);
}

TEST_F(PromoIconTest, CachedIconIsShownWithTheServerStoppedAndOffline) {
  const std::string address = serveIcon("com.maker.deer", 77);
  catalogue({address});
  start();
  ASSERT_TRUE(iconShown());
  engine_.reset();
  // With the engine closed and the server stopped, the file in the data folder is the one source
  // left. The loop then covers a start that believes it has a network and one that knows it has
  // none.
  server_.stop();
  for (bool online : {true, false}) {
    start(online);
    ASSERT_TRUE(iconShown()) << (online ? "online" : "offline");
    EXPECT_TRUE(showing(77));
    engine_.reset();
  }
  EXPECT_EQ(server_.requests("/icons/com.maker.deer.png"), 1);
}

TEST_F(PromoIconTest, DamagedCacheFileIsFetchedAgainAndReplaced) {
  const std::string address = serveIcon("com.maker.deer", 90);
  // The file has the right name but does not decode, so its presence alone must not count as a
  // cache hit.
  testing::writeFile(cached("com.maker.deer"), "<html>not a picture</html>");
  catalogue({address});
  start();
  ASSERT_TRUE(iconShown());
  EXPECT_TRUE(showing(90));
  EXPECT_EQ(testing::readFile(cached("com.maker.deer")), testing::pngBytes(4, 4, 90));
}

TEST_F(PromoIconTest, OfflineWithoutCacheHidesTheIconAndWaitsOnNothing) {
  catalogue({serveIcon("com.maker.deer")});
  LogCapture log;
  start(false);
  engine().runFrames(5);
  EXPECT_FALSE(icon_->activeSelf());
  EXPECT_TRUE(log.contains("this run"));
  EXPECT_EQ(server_.requests("/icons/com.maker.deer.png"), 0);
}

TEST_F(PromoIconTest, FailingNextIconsAreRetriedAtMostOncePerSwitchPeriod) {
  // Not a store name, so never cached: every next-icon load is a download, and after the first
  // one the server fails them all.
  const std::string path = "/icons/flaky-icon.png";
  const std::string good = testing::pngBytes(4, 4);
  std::atomic<int> served{0};
  server_.route(path, [&](const LocalHttpServer::Reply& r) {
    if (served++ == 0) {
      r.whole("200 OK", good);
    } else {
      r.whole("500 Internal Server Error", "down");
    }
  });
  catalogue({server_.url(path)});
  start();
  ASSERT_TRUE(iconShown());
  // The next-icon requests fall at about 2, 2 + 4 = 6, 6 + 8 = 14 and 14 + 16 = 30 s, and a
  // further wait of 16 s or more would end past the 40 s run. The lower bound of 3 shows that
  // failures are retried at all.
  run(40);
  // Choices at 2 s, then back-offs of 4, 8, 16 s: five requests in all, the first icon included.
  EXPECT_LE(server_.requests(path), 5);
  EXPECT_GE(server_.requests(path), 3);
  EXPECT_TRUE(icon_->activeSelf());
  EXPECT_NE(shownSprite(), nullptr) << "the current icon stays";
}

TEST_F(PromoIconTest, CloseControlHidesTheIconForElevenSeconds) {
  catalogue({serveIcon("com.maker.deer")});
  start();
  ASSERT_TRUE(iconShown());
  engine().find("Menu/AdsIcon/Close")->getComponent<Button>()->click();
  EXPECT_FALSE(icon_->activeSelf());
  // The two runs bracket the return: still hidden 10.9 s after the tap, shown again by 11.1 s.
  engine().runFor(10.9);
  EXPECT_FALSE(icon_->activeSelf());
  engine().runFor(0.2);
  EXPECT_TRUE(icon_->activeSelf());
  ASSERT_TRUE(iconShown()) << "a fresh icon is chosen";
}

TEST_F(PromoIconTest, IconWithoutAChildNeverSwitches) {
  catalogue({serveIcon("com.maker.a", 10), serveIcon("com.maker.b", 20)});
  start();
  // Both children are detached before the first frame, so the icon has none from the start. The
  // catalogue holds two products, so a lack of choice is not what prevents the switch.
  for (const char* part : {"Menu/AdsIcon/NextIcon", "Menu/AdsIcon/Close"})
    engine().find(part)->transform().setParent(nullptr);
  ASSERT_TRUE(iconShown());
  const std::string first = promo_->tempaddpackage;
  run(10, [&] { EXPECT_FALSE(promo_->checktransition); });
  EXPECT_FALSE(promo_->switchadicon);
  EXPECT_EQ(promo_->tempaddpackage, first);
}

// A server that misbehaves: none of its replies is shown or cached, and the game goes on.
struct HostileCase {
  const char* name;
  std::function<void(LocalHttpServer&, const std::string& path)> serve;
};

class HostileServerTest : public PromoIconTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileServerTest, NothingIsShownOrCached) {
  const std::string path = "/icons/com.maker.deer.png";
  GetParam().serve(server_, path);
  catalogue({server_.url(path)});
  LogCapture log;
  start();
  // Hiding the icon is the sign that loading was given up. Ten seconds of wall time leave room for
  // the cases that end through the 1 s limits set in start().
  ASSERT_TRUE(stepUntil(engine(), [&] { return !icon_->activeSelf(); }, 10));
  EXPECT_TRUE(log.contains("this run"));
  EXPECT_EQ(pngFilesInData(), 0);
  for (const auto& entry : fs::directory_iterator(data_.path()))
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << "no half-written file left";
}

void serveStream(const LocalHttpServer::Reply& r, bool announceLength) {
  // Sent in pieces of 64 KB this makes 1600 sends. Both loops stop early once send() reports
  // failure.
  constexpr size_t kHundredMegabytes = 100u * 1024u * 1024u;
  const std::string chunk(64 * 1024, 'x');
  // With the length announced, a client can refuse on the header alone. The chunked reply names no
  // total, so the client has to count what arrives.
  if (announceLength) {
    if (!r.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kHundredMegabytes) + "\r\n\r\n")) return;
    for (size_t sent = 0; sent < kHundredMegabytes && r.send(chunk); sent += chunk.size()) {
    }
    return;
  }
  if (!r.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
  char header[16];
  // An HTTP chunk starts with its size in hexadecimal: 65536 is 10000, so with CR LF and the final
  // zero the text takes 8 of the 16 bytes.
  std::snprintf(header, sizeof header, "%zx\r\n", chunk.size());
  for (size_t sent = 0; sent < kHundredMegabytes && r.send(header + chunk + "\r\n"); sent += chunk.size()) {
  }
}

// PictureTooLarge is 2000 x 1, few bytes but very wide, so it tests the picture's dimensions and
// not the download size. TruncatedPicture keeps 60 bytes: a PNG's signature and header chunk take
// the first 33, so the dimensions can be read while the rest is cut short.
INSTANTIATE_TEST_SUITE_P(
    Replies, HostileServerTest,
    ::testing::Values(
        HostileCase{"HtmlPage",
                    [](LocalHttpServer& s, const std::string& p) {
                      s.serve(p, "<html><body>site-info: moved</body></html>", "200 OK", "Content-Type: text/html\r\n");
                    }},
        HostileCase{"HundredMegabytesAnnounced",
                    [](LocalHttpServer& s, const std::string& p) {
                      s.route(p, [](const LocalHttpServer::Reply& r) { serveStream(r, true); });
                    }},
        HostileCase{"HundredMegabytesChunked",
                    [](LocalHttpServer& s, const std::string& p) {
                      s.route(p, [](const LocalHttpServer::Reply& r) { serveStream(r, false); });
                    }},
        HostileCase{"SlowDrip",
                    [](LocalHttpServer& s, const std::string& p) {
                      s.route(p, [](const LocalHttpServer::Reply& r) {
                        // At one byte per 50 ms, 100000 bytes would take 5000 s. Data keeps
                        // arriving, so a limit on silence would not end this; one on the whole
                        // download does.
                        if (!r.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")) return;
                        while (r.send("x")) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                      });
                    }},
        HostileCase{"RedirectToHttpPage",
                    [](LocalHttpServer& s, const std::string& p) {
                      s.serve("/elsewhere", "<html>login</html>");
                      s.serve(p, "", "302 Found", "Location: " + s.url("/elsewhere") + "\r\n");
                    }},
        HostileCase{"RedirectToLocalFile",
                    [](LocalHttpServer& s, const std::string& p) {
                      // The target leaves HTTP for a file on the machine, so following the
                      // redirect would read local data.
                      s.serve(p, "", "302 Found", "Location: file:///etc/passwd\r\n");
                    }},
        HostileCase{"NotFound", [](LocalHttpServer& s, const std::string& p) { s.serve(p, "gone", "404 Not Found"); }},
        HostileCase{"PictureTooLarge",
                    [](LocalHttpServer& s, const std::string& p) { s.serve(p, testing::pngBytes(2000, 1)); }},
        HostileCase{"TruncatedPicture",
                    [](LocalHttpServer& s, const std::string& p) { s.serve(p, testing::pngBytes(64, 64).substr(0, 60)); }}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter

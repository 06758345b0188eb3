/*
 * Drives the start screen from two saved flags: Consenttttt records that the choice was made,
 * ConsentAd holds the advert answer. The splash begins from onCreate() when the first flag is 1,
 * otherwise from the accept button. Pictures load beside this in their own sequences: a location
 * string is built from saved settings, checked against the assets folder, decoded by a job and set
 * as a sprite on the target object. The splash timer does not wait for them, so the next scene
 * loads whether or not a picture arrived.
 */
#include "ads/AdsConsentFirstController.h"

#include <filesystem>

#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render_data.h"
#include "platform/scenes.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "state/keys.h"

namespace hunter {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr float kPixelsPerUnit = 128;

void setActive(const ObjectRef& ref, bool active) {
  if (GameObject* o = ref.get()) o->setActive(active);
}

// The packaged file a location names, if it lies inside the assets folder: "GameId" is read from
// the saved settings, and a value such as "../../" must not send the reader elsewhere.
std::optional<fs::path> packagedFile(const std::string& location, const fs::path& assetsDir, std::string& error) {
  if (!location.starts_with(kFileScheme)) {
    error = "not a packaged file: " + location;
    return std::nullopt;
  }
  const fs::path file = fs::path(location.substr(kFileScheme.size())).lexically_normal();
  const fs::path root = assetsDir.lexically_normal();
  const fs::path inside = file.lexically_relative(root);
  // The empty test must come first, since begin() of an empty path cannot be dereferenced.
  if (inside.empty() || *inside.begin() == ".." || inside.is_absolute()) {
    error = file.string() + " is outside the packaged assets folder";
    return std::nullopt;
  }
  return file;
}

// The packaged assets folder as an absolute path; empty when the engine has none.
fs::path assetsFolder(Engine& engine) {
  const fs::path& assets = engine.app().assetsDir();
  if (assets.empty()) return {};
  std::error_code ec;
  fs::path absolute = fs::absolute(assets, ec);
  return ec ? fs::path() : absolute;
}

}  // namespace

AdsConsentFirstController::AdsConsentFirstController() {
  HUNTER_OPERATION(AdsConsentFirstController, On_tickbutton);
  HUNTER_OPERATION(AdsConsentFirstController, On_Untickbutton);
  HUNTER_OPERATION(AdsConsentFirstController, On_consentokbutton);
  HUNTER_OPERATION(AdsConsentFirstController, On_withdraw);
  HUNTER_OPERATION(AdsConsentFirstController, On_consentokMainbutton);
  HUNTER_OPERATION(AdsConsentFirstController, Consent2Load);
  HUNTER_OPERATION(AdsConsentFirstController, UserSplashScreen);
}

void AdsConsentFirstController::setAdConsent(bool consent) {
  Engine::current().store().setInt(keys::ConsentAd, consent ? 1 : 0);
}

void AdsConsentFirstController::onCreate() {
  // The choice was made at an earlier start: straight to the splash, and the player's advert
  // consent stays as they left it.
  if (engine().store().getInt(keys::Consenttttt) == 1) startSplash();
}

// The consent picture is needed only while the choice is open; the splash picture is needed on
// both routes.
void AdsConsentFirstController::onFirstRun() {
  if (engine().store().getInt(keys::Consenttttt) != 1) Consent2Load();
  UserSplashScreen();
}

void AdsConsentFirstController::On_tickbutton() {
  setActive(consenttad_tickpanel, true);
  setActive(consentad_untickpanel, false);
}

void AdsConsentFirstController::On_Untickbutton() {
  setActive(consenttad_tickpanel, false);
  setActive(consentad_untickpanel, true);
}

// Unlike On_consentokMainbutton(), this also records the choice, so later starts skip the panels.
void AdsConsentFirstController::On_consentokbutton() {
  setAdConsent(true);
  engine().store().setInt(keys::Consenttttt, 1);
  startSplash();
}

void AdsConsentFirstController::On_withdraw() { setAdConsent(false); }

void AdsConsentFirstController::On_consentokMainbutton() { setAdConsent(true); }

void AdsConsentFirstController::startSplash() {
  setActive(UserSplash, true);
  setActive(consenttad_tickpanel, false);
  setActive(consentad_untickpanel, false);
  startSequence("WaitForMainMenu", WaitForMainMenu());
}

// Nothing separates the saved value from the file name, so a folder needs its own trailing slash:
// "pack/" gives .../pack/UserSplash.jpg, while "pack" gives .../packUserSplash.jpg.
std::string AdsConsentFirstController::imageLocation(const std::string& fileName) const {
  return std::string(kFileScheme) + assetsFolder(engine()).string() + "/" + engine().store().getString(keys::GameId) +
         fileName;
}

void AdsConsentFirstController::Consent2Load() {
  imagePath2 = imageLocation(kConsentImage);
  startSequence("LoadConsentImage", loadImage(imagePath2, consenttad_tickpanel));
}

void AdsConsentFirstController::UserSplashScreen() {
  // Overwrites the path Consent2Load() may just have stored; that load is unaffected because
  // loadImage() holds its own copy.
  imagePath2 = imageLocation(kSplashImage);
  startSequence("LoadSplashImage", loadImage(imagePath2, UserSplash));
}

Sequence AdsConsentFirstController::WaitForMainMenu() {
  setActive(UserSplash, true);
  setActive(consenttad_tickpanel, false);
  setActive(consentad_untickpanel, false);
  co_await waitSeconds(kSplashSeconds);
  engine().service<SceneManager>().loadScene(kNextSceneIndex);
}

// Both parameters are taken by value because the coroutine outlives the caller's arguments across
// its wait.
Sequence AdsConsentFirstController::loadImage(std::string location, ObjectRef target) {
  std::string error;
  const fs::path assets = assetsFolder(engine());
  const auto file = assets.empty() ? std::nullopt : packagedFile(location, assets, error);
  if (assets.empty()) error = "there is no packaged assets folder";
  if (!file) {
    logInfo("filenotfound " + error);
    co_return;
  }
  const auto job = ImageDecodeJob::decodeFile(*file, kImageLimits);
  // The frame keeps the job alive; the wait holds a plain pointer, since this compiler's
  // coroutines destroy a co_await operand's captures twice.
  ImageDecodeJob* pending = job.get();
  co_await waitUntil([pending] { return pending->done(); });
  ImageDecodeResult& decoded = job->result();
  if (!decoded.image) {
    logInfo("filenotfound " + decoded.error);
    co_return;
  }
  // Looked up only after the wait, as the target may have gone while the picture was decoding.
  GameObject* object = target.get();
  UiImage* image = object ? object->getComponent<UiImage>() : nullptr;
  if (!image) co_return;
  auto texture = std::make_shared<Texture>(std::move(*decoded.image));
  texture->name = fs::path(location).filename().string();
  image->setEnabled(true);
  // The sprite covers the whole texture with its pivot at the centre; at 128 pixels per unit a
  // 256-pixel-wide picture is 2 units wide.
  image->sprite = Sprite::create(texture, SpriteRect{0, 0, static_cast<float>(texture->width()),
                                                     static_cast<float>(texture->height())},
                                 {0.5f, 0.5f}, kPixelsPerUnit);
}

}  // namespace hunter

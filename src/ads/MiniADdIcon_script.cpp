/*
 * Shows a promotion icon and, with switching on, cycles it. onGui picks an address and starts the
 * first download; ManageswitchController then picks another product, temporaryload_icon puts its
 * picture on the child, and a timer says when the current icon has had its time. The slide begins
 * once both picture and timer are in, and rearrangethings makes the next product current and
 * starts the round again. isNicon, isTransicon and checktransition carry this state between the
 * sequences and the GUI pass.
 */
#include "ads/MiniADdIcon_script.h"

#include <algorithm>

#include "ads/IconFetch.h"
#include "ads/PromoProduct.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "services/WendamoAds.h"

namespace hunter {

MiniADdIcon_script::MiniADdIcon_script() {
  HUNTER_OPERATION(MiniADdIcon_script, OnMiniaddicon);
  HUNTER_OPERATION(MiniADdIcon_script, OnCrossbtn);
  HUNTER_OPERATION(MiniADdIcon_script, OnthisObject);
}

UiImage* MiniADdIcon_script::ownImage() const { return getComponent<UiImage>(); }

UiImage* MiniADdIcon_script::childImage() const {
  GameObject* c = child.get();
  return c ? c->getComponent<UiImage>() : nullptr;
}

Vec3 MiniADdIcon_script::localPosition() const {
  const UiRect* rect = getComponent<UiRect>();
  if (!rect) return transform().localPosition();
  const Vec2 centre = (rect->offsetMin + rect->offsetMax) * 0.5f;
  return {centre.x, centre.y, transform().localPosition().z};
}

void MiniADdIcon_script::setLocalPosition(const Vec3& position) {
  UiRect* rect = getComponent<UiRect>();
  if (!rect) {
    transform().setLocalPosition(position);
    return;
  }
  // Both offsets move by the same shift, so the size stays. With offsets 20 and 120 the centre is
  // 70; moving to x = 50 shifts by -20 and gives 0 and 100.
  const Vec2 shift = Vec2(position.x, position.y) - (rect->offsetMin + rect->offsetMax) * 0.5f;
  rect->offsetMin += shift;
  rect->offsetMax += shift;
}

void MiniADdIcon_script::onFirstRun() {
  checktransition = false;
  recursivecalls = 0;
  if (transform().childCount() == 0) {
    switchadicon = false;
  } else {
    child = &transform().getChild(0)->gameObject();
    startMarker = localPosition();
    const UiRect* rect = getComponent<UiRect>();
    const float width = rect ? rect->offsetMax.x - rect->offsetMin.x : 0.0f;
    // The end x is minus the icon's width, not an offset from the start: a rect 100 wide centred
    // at 0 slides to -100.
    endMarker = Vec3(-width, startMarker.y, startMarker.z);
  }
  if (switchadicon && (!ownImage() || !childImage())) switchadicon = false;
  // The child waits beside the icon; it is only seen while it slides in.
  if (UiImage* next = childImage()) next->setEnabled(false);

  checkurl = false;
  checkshowadd = true;
  url.clear();
  miniicon_url.clear();
  tempaddpackage.clear();
  switchtempaddpackage.clear();
  if (UiImage* image = ownImage()) {
    image->setEnabled(false);
  } else {
    checkshowadd = false;
  }
  // Nothing to promote (no catalogue address set, offline, or no usable reply yet): stay hidden
  // until a catalogue arrives.
  if (WendamoAds::arlist.empty()) hideUntilCatalogue();
}

void MiniADdIcon_script::hideUntilCatalogue() {
  gameObject().setActive(false);
  WendamoAds::whenCatalogueArrives([icon = Ref<MiniADdIcon_script>(this)] {
    if (MiniADdIcon_script* script = icon.get()) script->gameObject().setActive(true);
  });
}

void MiniADdIcon_script::onEnable() {
  if (!started()) return;  // the first showing is handled by the first run
  if (WendamoAds::arlist.empty()) {
    hideUntilCatalogue();
    return;
  }
  if (!checkurl) return;
  // A next icon that is ready slides in now; otherwise the current choice is dropped, so onGui
  // picks and fetches afresh.
  if (isNicon) {
    switchicontransitionmanager();
  } else {
    if (UiImage* image = ownImage()) image->setEnabled(false);
    checkurl = false;
    tempurl.clear();
  }
}

void MiniADdIcon_script::onGui() {
  if (!checkurl) {
    // The choice takes two GUI passes: one fills tempurl, the next turns it into a product and
    // starts the fetch. An empty answer leaves checkurl false, so the following pass asks again.
    if (!tempurl.empty()) {
      url = tempurl;
      tempaddpackage = PromoProduct::GetProductName(url);
      checkurl = true;
      miniicon_url = PromoProduct::storeLink(tempaddpackage);
      if (checkshowadd) {
        startSequence("GetAddPackage", GetAddPackage());
      } else {
        gameObject().setActive(false);
        return;
      }
    } else {
      tempurl = WendamoAds::getaddsurlpackage();
      // Timers only once an icon is chosen: an empty catalogue would start two per GUI pass.
      if (!tempurl.empty() && switchadicon) startTimers();
    }
  }
  if (checktransition) do_transition();
}

void MiniADdIcon_script::startTimers() {
  startSequence("CallManageRoutine", CallManageRoutine());
  startSequence("CallswitchRoutine", CallswitchRoutine(kFirstSwitchSeconds));
}

Sequence MiniADdIcon_script::CallManageRoutine() {
  co_await waitRealSeconds(kFirstChoiceSeconds);
  ManageswitchController();
}

Sequence MiniADdIcon_script::CallswitchRoutine(double seconds) {
  co_await waitRealSeconds(seconds);
  switchicontransitionmanager();
}

Sequence MiniADdIcon_script::GetAddPackage() {
  IconFetchOptions options{kIconLimits, connectSeconds, downloadSeconds};
  auto fetch = std::make_shared<IconFetch>(engine(), url, tempaddpackage, options);
  IconFetch* pending = fetch.get();  // a plain pointer in the wait: see AdsConsentFirstController::loadImage
  co_await waitUntil([pending] { return pending->poll(); });
  if (!fetch->sprite()) {
    logInfo("this run");
    logInfo("Promotion icon: " + fetch->error());
    gameObject().setActive(false);
    co_return;
  }
  tempaddsprite = fetch->sprite();
  if (UiImage* image = ownImage()) {
    image->setEnabled(true);
    image->sprite = tempaddsprite;
  }
}

// Picks until the product differs from the current one. The catalogue may hold a single product,
// so after 12 repeats the 13th pick is taken even if it is the same; without that bound the loop
// might not end. Does nothing while a next icon is waiting.
void MiniADdIcon_script::ManageswitchController() {
  int picks = 0;
  while (!isNicon && switchadicon) {
    switchurl = WendamoAds::getaddsurlpackage();
    ++picks;
    recursivecalls += 1;
    const std::string product = PromoProduct::GetProductName(switchurl);
    if (product != tempaddpackage || recursivecalls > kMaxRepeatedPicks) {
      recursivecalls = 0;
      picksOfLastChoice = picks;
      switchtempaddpackage = product;
      // A load still under way belongs to an earlier choice and must not overwrite this one.
      stopSequence("temporaryload_icon");
      startSequence("temporaryload_icon", temporaryload_icon());
      return;
    }
  }
}

Sequence MiniADdIcon_script::temporaryload_icon() {
  IconFetchOptions options{kIconLimits, connectSeconds, downloadSeconds};
  auto fetch = std::make_shared<IconFetch>(engine(), switchurl, switchtempaddpackage, options);
  IconFetch* pending = fetch.get();  // a plain pointer in the wait: see AdsConsentFirstController::loadImage
  co_await waitUntil([pending] { return pending->poll(); });
  if (!fetch->sprite()) {
    logInfo("Promotion icon: the next icon failed (" + fetch->error() + "); choosing again in " +
            std::to_string(static_cast<int>(retrySeconds)) + " s");
    // Offline every choice fails at once: waiting keeps that to one attempt per switch period.
    const double wait = retrySeconds;
    // The wait doubles up to its cap: 4, 8, 16, 32, then 60 s. A success sets it back to 4.
    retrySeconds = std::min(retrySeconds * 2, kMaxRetrySeconds);
    startSequence("retryNextIcon", retryNextIcon(wait));
    co_return;
  }
  retrySeconds = kFirstSwitchSeconds;
  switchtempaddsprite = fetch->sprite();
  if (ownImage())
    if (UiImage* image = childImage()) image->sprite = switchtempaddsprite;
  // Set after the sprite, as the slide may begin on the next line if the period has already run
  // out.
  isNicon = true;
  if (isTransicon) switchicontransitionmanager();
}

Sequence MiniADdIcon_script::retryNextIcon(double seconds) {
  co_await waitRealSeconds(seconds);
  ManageswitchController();
}

// Called when the period ends and again when a load finishes late. If the picture is not ready,
// isTransicon records that the period is over, and temporaryload_icon calls back once it has the
// sprite.
void MiniADdIcon_script::switchicontransitionmanager() {
  if (!switchadicon) return;
  if (isNicon) {
    checktransition = true;
    if (UiImage* next = childImage()) next->setEnabled(true);
    startTime = engine().time().realTime();
    isTransicon = false;
    journeyLength = glm::distance(startMarker, endMarker);
  } else {
    isTransicon = true;
  }
}

void MiniADdIcon_script::do_transition() {
  const double elapsed = engine().time().realTime() - startTime;
  // Share of the way covered: at speed 200 over 100 units, 0.25 s gives 0.5. A zero length yields
  // 2, which ends the slide in this pass and avoids a division by zero.
  const double t = journeyLength > 0 ? elapsed * speed / journeyLength : 2.0;
  setLocalPosition(glm::mix(startMarker, endMarker, static_cast<float>(std::clamp(t, 0.0, 1.0))));
  if (t <= 1) return;
  checktransition = false;
  if (UiImage* next = childImage()) next->setEnabled(false);
  // The icon returns to its start and takes over the child's sprite in the same pass, so the new
  // picture seems to stay in place.
  setLocalPosition(startMarker);
  if (UiImage* image = ownImage())
    if (UiImage* next = childImage()) image->sprite = next->sprite;
  rearrangethings();
}

void MiniADdIcon_script::rearrangethings() {
  tempaddpackage = switchtempaddpackage;
  miniicon_url = PromoProduct::storeLink(tempaddpackage);
  // This and tempaddpackage must be set before ManageswitchController runs: it skips its loop
  // while isNicon is true and compares new picks with tempaddpackage.
  isNicon = false;
  // Display time grows with the number of entries containing the name: three give 6 s, one or none
  // gives 2 s.
  const auto listed = std::count_if(WendamoAds::arrpackages.begin(), WendamoAds::arrpackages.end(),
                                    [&](const std::string& entry) { return entry.find(tempaddpackage) != std::string::npos; });
  // At least one period, so a product missing from the list does not switch on every pass.
  const double seconds = kSecondsPerEntry * static_cast<double>(std::max<std::ptrdiff_t>(listed, 1));
  startSequence("CallswitchRoutine", CallswitchRoutine(seconds));
  ManageswitchController();
}

void MiniADdIcon_script::OnMiniaddicon() {
  if (miniicon_url.empty()) {
    logInfo("Promotion icon: no store link for this icon");
    return;
  }
  engine().app().openUrl(miniicon_url);
}

void MiniADdIcon_script::OnCrossbtn() {
  if (!gameObject().activeInHierarchy()) return;
  gameObject().setActive(false);
  invoke("OnthisObject", kReturnSeconds);
}

void MiniADdIcon_script::OnthisObject() { gameObject().setActive(true); }

}  // namespace hunter

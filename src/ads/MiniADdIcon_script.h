#pragma once
// The cross-promotion icon: shows the icon of another of the maker's games from the promotion
// catalogue; a tap opens that game's store page. With switching on it changes to another
// catalogue entry every few seconds with a short slide to the left, carrying its first child,
// which shows the next icon. Timers run on real time, so the cycle goes on while the game is
// frozen.
//
// Icons are downloaded once and kept in the data folder as <product>.png, but only for product
// names that pass PromoProduct::checkedName; other products are shown from memory, and their
// store link is left empty. Downloads are bounded in bytes and time, decoded with size limits on
// a worker thread, and a body that does not decode is neither shown nor kept. A failed download
// of the next icon is tried again after a back-off, at most once per switch period.
//
// The icon draws on its own UiImage; the child needs a UiImage for switching, and is drawn only
// while it slides in.
#include <cstddef>
#include <memory>
#include <string>

#include "ads/ImageDecodeJob.h"
#include "platform/behaviour.h"
#include "platform/maths.h"
#include "platform/render_data.h"

namespace hunter {

class UiImage;

class MiniADdIcon_script : public BehaviourOf<MiniADdIcon_script> {
 public:
  static constexpr double kFirstChoiceSeconds = 2;
  static constexpr double kFirstSwitchSeconds = 4;
  static constexpr double kSecondsPerEntry = 2;
  static constexpr int kMaxRepeatedPicks = 12;
  static constexpr double kReturnSeconds = 11;
  static constexpr double kMaxRetrySeconds = 60;
  // An icon is a few hundred kilobytes at most.
  static constexpr ImageLimits kIconLimits{512u * 1024u, 1024};

  bool switchadicon = false;
  ObjectRef child;
  std::string url;
  std::string tempurl;
  std::string tempaddpackage;
  std::string miniicon_url;
  std::string switchurl;
  std::string switchtempaddpackage;
  std::shared_ptr<Sprite> tempaddsprite;
  std::shared_ptr<Sprite> switchtempaddsprite;
  bool checkurl = false;
  bool checkshowadd = false;
  bool isNicon = false;
  bool isTransicon = false;
  bool checktransition = false;
  double startTime = 0;
  float journeyLength = 0;
  Vec3 startMarker{0};
  Vec3 endMarker{0};
  float speed = 200;
  int recursivecalls = 0;

  // Limits of one icon download.
  double connectSeconds = 3;
  double downloadSeconds = 10;
  // Picks the last next-icon choice made, and the wait before the next retry of a failed one.
  int picksOfLastChoice = 0;
  double retrySeconds = kFirstSwitchSeconds;

  MiniADdIcon_script();
  void onFirstRun() override;
  void onEnable() override;
  void onGui() override;

  void OnMiniaddicon();
  void OnCrossbtn();
  void OnthisObject();

  void ManageswitchController();
  void switchicontransitionmanager();

  // The icon's place in its parent (the centre of its rect, reference pixels), as the slide moves it.
  Vec3 localPosition() const;
  void setLocalPosition(const Vec3& position);

 private:
  Sequence CallManageRoutine();
  Sequence CallswitchRoutine(double seconds);
  Sequence GetAddPackage();
  Sequence temporaryload_icon();
  Sequence retryNextIcon(double seconds);
  void startTimers();
  void hideUntilCatalogue();
  void do_transition();
  void rearrangethings();
  UiImage* ownImage() const;
  UiImage* childImage() const;
};

}  // namespace hunter

#pragma once
// The consent and splash screen. At the first start the player sees the consent panels (unticked,
// then ticked with the consent text picture) and accepts; every later start goes straight to the
// splash, which after 6 s loads the scene with build index 1.
//
// Later starts do not repeat the accept: a player who withdrew advert consent ("ConsentAd" 0)
// keeps it withdrawn until they accept again.
//
// The two pictures are packaged files under the folder named by "GameId", read and decoded off
// the main thread; a missing or unreadable one logs "filenotfound" with the reason and the screen
// keeps the picture it has.
#include <string>

#include "ads/ImageDecodeJob.h"
#include "platform/behaviour.h"

namespace hunter {

class AdsConsentFirstController : public BehaviourOf<AdsConsentFirstController> {
 public:
  static constexpr const char* kConsentImage = "ConsentS2.jpg";
  static constexpr const char* kSplashImage = "UserSplash.jpg";
  static constexpr double kSplashSeconds = 6;
  static constexpr int kNextSceneIndex = 1;
  static constexpr ImageLimits kImageLimits{8u * 1024u * 1024u, 4096};

  ObjectRef consentad_untickpanel;
  ObjectRef consenttad_tickpanel;
  ObjectRef UserSplash;
  std::string imagePath2;

  AdsConsentFirstController();

  // The player's advert consent for the service layer ("ConsentAd" 1 or 0).
  static void setAdConsent(bool consent);

  void onCreate() override;
  void onFirstRun() override;

  void On_tickbutton();
  void On_Untickbutton();
  void On_consentokbutton();
  void On_withdraw();
  void On_consentokMainbutton();
  void Consent2Load();
  void UserSplashScreen();

  // "file://" + the packaged assets folder + "/" + "GameId" + fileName.
  std::string imageLocation(const std::string& fileName) const;

 private:
  void startSplash();
  Sequence WaitForMainMenu();
  Sequence loadImage(std::string location, ObjectRef target);
};

}  // namespace hunter

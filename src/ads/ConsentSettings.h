#pragma once
// The advert-consent controls of the settings panel: allow or withdraw advert consent, and go
// back to the first-start consent screen to make the choice again. The label shows the current
// answer.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class ConsentSettings : public BehaviourOf<ConsentSettings> {
 public:
  static constexpr int kConsentSceneIndex = 0;

  Ref<Text> stateLabel;

  ConsentSettings();
  void lateUpdate() override;

  // The panel this sits on.
  void ShowPanel();
  void HidePanel();
  void On_withdraw();
  void On_consentokMainbutton();
  // Shows the consent screen again (build index 0 with the consent panels); accepting there
  // gives consent and continues through the splash as at the first start.
  void ShowConsentScreen();
};

}  // namespace hunter

#pragma once
// The daily reward on the home view: a button that shows what today's claim pays ("DAY 3" and its
// coins) while there is something to claim, and pays it when tapped. Hidden once claimed, and on
// a day that has nothing to pay.
#include "engine/core/Engine.h"

namespace sd {
class Button;
class Text;
}  // namespace sd

class DailyRewardView : public sd::Behaviour {
  SD_COMPONENT(DailyRewardView)

 public:
  sd::Ref<sd::Button> btnClaim;
  sd::Ref<sd::Text> txtDay;
  sd::Ref<sd::Text> txtCoins;
  // The home view's coin balance, brought up to date after a claim.
  sd::Ref<sd::Text> txtBalance;

  void Start() override;
  // Shows today's offer, or hides the button.
  void Refresh();
  void OnButtonClaim();
};

/*
 * Shows today's reward offer on a button and pays it on a tap. Start binds the tap and draws the
 * offer. A tap claims, then draws again from a new call to DailyReward::Today(), as no offer is
 * kept here.
 */
#include "game/menus/DailyRewardView.h"

#include <fmt/format.h>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTable.h"
#include "game/menus/PanelListeners.h"
#include "game/services/AudioManager.h"
#include "game/services/DailyReward.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(DailyRewardView, sd::Behaviour)

void DailyRewardView::Register(sd::TypeBuilder<DailyRewardView>& t) {
  t.field("btnClaim", &DailyRewardView::btnClaim)
      .field("txtDay", &DailyRewardView::txtDay)
      .field("txtCoins", &DailyRewardView::txtCoins)
      .field("txtBalance", &DailyRewardView::txtBalance)
      .op("Refresh", &DailyRewardView::Refresh)
      .op("OnButtonClaim", &DailyRewardView::OnButtonClaim);
}

void DailyRewardView::Start() {
  menus::OnClick(btnClaim.get(), this, &DailyRewardView::OnButtonClaim);
  Refresh();
}

void DailyRewardView::Refresh() {
  const auto offer = DailyReward::Today();
  if (btnClaim) btnClaim->gameObject().SetActive(offer.has_value());
  if (!offer) return;
  if (txtDay) txtDay->text = sd::TrFormat("DAY {}", offer->streak);
  if (txtCoins) txtCoins->text = sd::TrFormat("+{0} <sprite=0>", offer->coins);
}

void DailyRewardView::OnButtonClaim() {
  if (AudioManager* s = AudioManager::Instance.get()) s->SoundClickButton();
  // A claim that returns 0 leaves the balance text alone. The Refresh after it runs either way, so
  // the button goes as soon as Today() has no offer.
  if (DailyReward::Claim() > 0 && txtBalance)
    txtBalance->text = fmt::format("{0} <sprite=0>", DataCache::NumCoin());
  Refresh();
}

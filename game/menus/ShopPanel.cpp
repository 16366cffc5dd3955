#include "game/menus/ShopPanel.h"

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/menus/ButtonShopUI.h"
#include "game/menus/DontDestroy.h"
#include "game/menus/NoticePanel.h"
#include "game/menus/PanelListeners.h"
#include "game/menus/ShopData.h"
#include "game/services/AdmobAds.h"
#include "game/services/CheckDay.h"
#include "game/services/CoinManager.h"
#include "game/services/DataCache.h"
#include "game/services/ObjectPoolExtensions.h"

SD_REGISTER_COMPONENT_BASE(ShopPanel, FrameBase)

void ShopPanel::Register(sd::TypeBuilder<ShopPanel>& t) {
  t.field("btnPages", &ShopPanel::btnPages)
      .field("srPages", &ShopPanel::srPages)
      .field("data", &ShopPanel::data)
      .field("btnShopUI", &ShopPanel::btnShopUI)
      .field("cam", &ShopPanel::cam)
      .field("skinPrototype", &ShopPanel::skinPrototype)
      .field("tranSkin", &ShopPanel::tranSkin)
      .field("tranSkinBonus", &ShopPanel::tranSkinBonus)
      .field("animRotation", &ShopPanel::animRotation)
      .field("animModel", &ShopPanel::animModel)
      .field("txtNumCoins", &ShopPanel::txtNumCoins)
      .field("btnWatchVideo", &ShopPanel::btnWatchVideo)
      .field("colorNormal", &ShopPanel::colorNormal)
      .field("colorPress", &ShopPanel::colorPress)
      .op("OnButtonPage", &ShopPanel::OnButtonPage)
      .op("OnButtonWatchVideoReward", &ShopPanel::OnButtonWatchVideoReward)
      .op("SetTextCoins", &ShopPanel::SetTextCoins);
}

void ShopPanel::Start() {
  FrameBase::Start();
  dondestroy = DontDestroy::Instance;
  ads = AdmobAds::Instance;
  for (size_t i = 0; i < btnPages.size(); ++i) {
    if (!btnPages[i]) continue;
    const int page = static_cast<int>(i);
    btnPages[i]->onClick.AddListener([self = sd::Ref<ShopPanel>(this), page] {
      if (self) self->OnButtonPage(page);
    });
  }
  if (btnWatchVideo) {
    btnWatchVideo->onClick.RemoveAllListeners();
    menus::OnClick(btnWatchVideo.get(), this, &ShopPanel::OnButtonWatchVideoReward);
  }
  OnButtonPage(0);
}

void ShopPanel::Show(Action actionHide) {
  FrameBase::Show(std::move(actionHide));
  SetTextCoins();
  if (!ads) sd::Log::Info("=====================> null ads");
  if (btnWatchVideo) btnWatchVideo->gameObject().SetActive(ads && ads->checkHasVideo());
}

void ShopPanel::SetTextCoins() {
  if (txtNumCoins) txtNumCoins->text = fmt::format("{0} <sprite=0>", DataCache::NumCoin());
}

void ShopPanel::InitShop() {
  // The panel's own first frame comes later, at its first opening.
  dondestroy = DontDestroy::Instance;
  ads = AdmobAds::Instance;
  btnShopUIs.clear();
  if (!data) {
    sd::Log::Error("ShopPanel on '{}': no catalogue ('data')", gameObject().path());
    return;
  }
  const auto pages = data->Pages();
  for (size_t k = 0; k < pages.size(); ++k) {
    sd::ScrollRect* sr = k < srPages.size() ? srPages[k].get() : nullptr;
    sd::Transform* content = sr && sr->content ? &sr->content->transform() : nullptr;
    sd::Transform* parent = content ? content->GetChild(0) : nullptr;
    if (!parent) {
      sd::Log::Error("ShopPanel on '{}': page {} has no scroll view with a content child for its items",
                     gameObject().path(), k);
      continue;
    }
    CreatAShop(*pages[k], parent);
  }
  SetSkin(false);
}

void ShopPanel::CreatAShop(const std::vector<SkinInfo>& skins, sd::Transform* parent) {
  if (!btnShopUI) return;
  for (const SkinInfo& entry : skins) {
    sd::GameObject* copy = sd::Instantiate(btnShopUI->gameObject(), parent);
    copy->name = "Item" + std::to_string(entry.id);
    ButtonShopUI* button = copy->GetComponent<ButtonShopUI>();
    const int state = DataCache::GetSkinState(entry.id);
    button->Init(entry, state == 0, state == 2, entry.id < 0);
    btnShopUIs.emplace_back(button);
    if (state == 2 && DontDestroy::Instance) DontDestroy::Instance->UpdateSkinCurrent(entry);
  }
}

void ShopPanel::OnButtonPage(int index) {
  for (size_t i = 0; i < srPages.size(); ++i)
    if (srPages[i]) srPages[i]->gameObject().SetActive(false);
  auto tint = [](const sd::Ref<sd::Button>& tab, const sd::Color& c) {
    sd::Transform* first = tab ? tab->transform().GetChild(0) : nullptr;
    if (sd::Image* img = first ? first->gameObject().GetComponent<sd::Image>() : nullptr) img->color = c;
  };
  for (const auto& tab : btnPages) tint(tab, colorNormal);
  if (index >= 0 && index < static_cast<int>(srPages.size()) && srPages[static_cast<size_t>(index)])
    srPages[static_cast<size_t>(index)]->gameObject().SetActive(true);
  if (index >= 0 && index < static_cast<int>(btnPages.size()))
    tint(btnPages[static_cast<size_t>(index)], colorPress);
  if (animModel) animModel->SetBool("exitdance", index != 4);
  currentPage_ = index;
}

void ShopPanel::CheckSellectSkin(ButtonShopUI* btn, bool showAnimModel) {
  if (!btn) return;
  const SkinInfo item = btn->infor;
  for (const auto& other : btnShopUIs) {
    if (!other || other->infor.typeSkin != item.typeSkin || other->infor.id == item.id) continue;
    if (DataCache::GetSkinState(other->infor.id) != 2) continue;
    DataCache::SetSkinSellect(other->infor.id, 1);
    other->UpdateState(false, false);
  }
  if (showAnimModel && animRotation) animRotation->Play("ModelShop");
  SetSkin(item.typeSkin == SkinType::dance);
  SetTextCoins();
}

void ShopPanel::SetSkin(bool showAnim) {
  for (sd::Transform* anchor : {tranSkin.get(), tranSkinBonus.get()}) {
    if (!anchor) continue;
    for (int i = anchor->childCount() - 1; i >= 0; --i) ObjectPoolExtensions::Recycle(anchor->GetChild(i));
  }
  DontDestroy* root = dondestroy ? dondestroy.get() : DontDestroy::Instance.get();
  if (!root) return;
  const std::vector<SkinInfo> worn = root->skinCurrent;
  for (const SkinInfo& item : worn)
    root->setSkinForMode(item, skinPrototype.get(), tranSkin.get(), tranSkinBonus.get(),
                         showAnim ? animModel.get() : nullptr);
}

void ShopPanel::OnButtonWatchVideoReward() {
  AdmobAds* service = ads.get();
  if (!service) {
    sd::Log::Info("=====================> null ads");
    return;
  }
  if (service->CheckLimitVideo()) {
    if (DontDestroy* root = DontDestroy::Instance.get(); root && root->noticePanel)
      root->noticePanel->ShowNotice("There are no more rewards today. Come back later!", nullptr);
    return;
  }
  if (!service->checkHasVideo()) return;
  service->ShowVideoAds([self = sd::Ref<ShopPanel>(this)] {
    {
      sd::PrefsTransaction reward;
      CheckDay::NumInDay(CheckDay::NumInDay() + 1);
      DataCache::AddCoins(CoinManager::CoinBonusVideoInShop);
    }
    if (self) self->SetTextCoins();
  });
}

#include "game/menus/ButtonShopUI.h"

#include <fmt/format.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menus/DontDestroy.h"
#include "game/menus/NoticePanel.h"
#include "game/menus/PanelListeners.h"
#include "game/menus/ShopPanel.h"
#include "game/services/AudioManager.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(ButtonShopUI, sd::Behaviour)

void ButtonShopUI::Register(sd::TypeBuilder<ButtonShopUI>& t) {
  t.field("imgIcon", &ButtonShopUI::imgIcon)
      .field("imgLock", &ButtonShopUI::imgLock)
      .field("imgVideo", &ButtonShopUI::imgVideo)
      .field("imgSelect", &ButtonShopUI::imgSelect)
      .field("imgNone", &ButtonShopUI::imgNone)
      .field("btnBuy", &ButtonShopUI::btnBuy)
      .field("txtPrite", &ButtonShopUI::txtPrite)
      .field("txtName", &ButtonShopUI::txtName)
      .field("txtOwned", &ButtonShopUI::txtOwned)
      .field("imgTick", &ButtonShopUI::imgTick)
      .field("clSelect", &ButtonShopUI::clSelect)
      .field("clNormal", &ButtonShopUI::clNormal)
      .op("OnButtonBuy", &ButtonShopUI::OnButtonBuy);
}

namespace {
void Show(const sd::Ref<sd::Image>& img, bool on) {
  if (img) img->gameObject().SetActive(on);
}
}  // namespace

void ButtonShopUI::Start() {
  if (!btnBuy) return;
  btnBuy->onClick.RemoveAllListeners();
  menus::OnClick(btnBuy.get(), this, &ButtonShopUI::OnButtonBuy);
}

void ButtonShopUI::Init(const SkinInfo& item, bool locked, bool isSelect, bool isNone) {
  isLock = locked;
  infor = item;
  if (imgIcon) imgIcon->sprite = infor.icon;
  if (txtPrite) txtPrite->text = fmt::format("{0} <sprite=0>", infor.price);
  if (txtName) txtName->text = infor.name;
  // Every tile shows a look: the "none" tiles the bare runner (the catalogue gives them its
  // picture), the ring only where there is no picture at all.
  Show(imgNone, isNone && !infor.icon);
  Show(imgIcon, !isNone || infor.icon);
  UpdateState(isLock, isSelect);
}

void ButtonShopUI::UpdateState(bool islock, bool isSelect) {
  isLock = islock;
  Show(imgLock, isLock);
  if (txtPrite) txtPrite->gameObject().SetActive(isLock && infor.type == BuyType::byCoins);
  Show(imgVideo, isLock && infor.type == BuyType::byVideo);
  if (txtOwned) txtOwned->gameObject().SetActive(!isLock && !isSelect);
  Show(imgTick, !isLock && isSelect);
  if (imgSelect) imgSelect->color = isSelect ? clSelect : clNormal;
}

void ButtonShopUI::OnButtonBuy() {
  if (AudioManager::Instance) AudioManager::Instance->SoundClickButton();
  DontDestroy* root = DontDestroy::Instance.get();
  ShopPanel* shop = root ? root->shopPanel.get() : nullptr;
  // A locked item is first shown on the preview with the buy button; the second tap buys.
  if (isLock && shop && !shop->PreviewItem(this)) return;
  if (!isLock && shop) shop->EndPreview();
  if (isLock && infor.type == BuyType::byVideo) {
    // Unlocked by a rewarded video, never by coins; its price stays in the catalogue only.
    if (shop)
      shop->WatchVideoFor([self = sd::Ref<ButtonShopUI>(this)] {
        if (self && self->isLock) self->Unlock();
      });
    return;
  }
  // The coins, the item and the item it replaces are stored together, or not at all.
  sd::PrefsTransaction buy;
  if (isLock) {
    if (infor.price > static_cast<float>(DataCache::NumCoin())) {
      if (root && root->noticePanel)
        root->noticePanel->ShowNotice("Not enough coins.\nWatch video to collect coins.", nullptr);
      return;
    }
    DataCache::AddCoins(-static_cast<int>(infor.price));
  }
  if (!isLock && DataCache::GetSkinState(infor.id) == 2) return;
  Unlock();
}

void ButtonShopUI::Unlock() {
  DontDestroy* root = DontDestroy::Instance.get();
  DataCache::SetSkinSellect(infor.id, 2);
  if (root) {
    root->UpdateSkinCurrent(infor);
    if (root->shopPanel) root->shopPanel->CheckSellectSkin(this, infor.typeSkin != SkinType::dance);
  }
  UpdateState(false, true);
}

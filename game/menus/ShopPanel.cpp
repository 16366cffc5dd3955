/*
 * Runs the item shop: it builds a button for each catalogue entry, switches pages, and dresses the
 * preview model. InitShop creates the buttons and may run before Start, which later wires the
 * listeners and opens the first page. A tap on a locked item goes through PreviewItem, which
 * dresses the model in it without changing what is worn; EndPreview undoes that, while
 * CheckSellectSkin settles on an item in use. These paths all end in SetSkin, which rebuilds the
 * model's items from the persistent root's list. WatchVideoFor puts a reward behind a video.
 */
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
      .field("btnBuyItem", &ShopPanel::btnBuyItem)
      .field("txtBuyItem", &ShopPanel::txtBuyItem)
      .op("OnButtonBuyItem", &ShopPanel::OnButtonBuyItem)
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
    // The page number is captured by value, so each tab keeps its own. The panel is held through a
    // reference that is tested before the call.
    btnPages[i]->onClick.AddListener([self = sd::Ref<ShopPanel>(this), page] {
      if (self) self->OnButtonPage(page);
    });
  }
  if (btnWatchVideo) {
    // Clears whatever was attached to the button before, so that one click asks for one video.
    btnWatchVideo->onClick.RemoveAllListeners();
    menus::OnClick(btnWatchVideo.get(), this, &ShopPanel::OnButtonWatchVideoReward);
  }
  menus::OnClick(btnBuyItem.get(), this, &ShopPanel::OnButtonBuyItem);
  OnButtonPage(0);
}

// Opens with no item on show and a fresh balance, since coins may have changed while the panel was
// hidden.
void ShopPanel::Show(Action actionHide) {
  FrameBase::Show(std::move(actionHide));
  EndPreview();
  SetTextCoins();
  if (!ads) sd::Log::Info("=====================> null ads");
  if (btnWatchVideo) btnWatchVideo->gameObject().SetActive(ads && ads->checkHasVideo());
}

void ShopPanel::Hide() {
  EndPreview();
  FrameBase::Hide();
}

// The first tap on an item puts it on show and returns false; a second tap on the same one returns
// true and changes nothing here, leaving the purchase to the caller. Tapping item A, then B, then
// B again gives false, false, true. A dance is played by the model itself, so the turntable
// animation is started only for the other kinds.
bool ShopPanel::PreviewItem(ButtonShopUI* btn) {
  if (!btn) return false;
  if (previewing_.get() == btn) return true;
  previewing_ = btn;
  SetSkin(btn->infor.typeSkin == SkinType::dance, &btn->infor);
  if (btn->infor.typeSkin != SkinType::dance && animRotation) animRotation->Play("ModelShop");
  if (txtBuyItem) txtBuyItem->text = btn->infor.type == BuyType::byVideo ? "WATCH" : "BUY";
  if (btnBuyItem) btnBuyItem->gameObject().SetActive(true);
  return false;
}

ButtonShopUI* ShopPanel::previewing() const { return previewing_.get(); }

void ShopPanel::EndPreview() {
  if (btnBuyItem) btnBuyItem->gameObject().SetActive(false);
  // The buy button is hidden before this test, so it goes down even when no item was on show. The
  // model is dressed again only if a preview really has to be undone.
  if (!previewing_) return;
  previewing_ = nullptr;
  SetSkin(false);
}

void ShopPanel::OnButtonBuyItem() {
  if (ButtonShopUI* item = previewing_.get()) item->OnButtonBuy();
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
  // Page k of the catalogue goes into srPages[k], so both must keep the same order. A page without
  // a usable scroll view is logged and skipped, and the others are still built.
  for (size_t k = 0; k < pages.size(); ++k) {
    sd::ScrollRect* sr = k < srPages.size() ? srPages[k].get() : nullptr;
    sd::Transform* content = sr && sr->content ? &sr->content->transform() : nullptr;
    // The buttons are placed under the first child of the scroll content, not under the content
    // itself.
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
    // State 2 marks an item in use. Such an entry is also handed to the root below, before
    // InitShop dresses the model at its end.
    const int state = DataCache::GetSkinState(entry.id);
    button->Init(entry, state == 0, state == 2, entry.id < 0);
    btnShopUIs.emplace_back(button);
    if (state == 2 && DontDestroy::Instance) DontDestroy::Instance->UpdateSkinCurrent(entry);
  }
}

// Hides every page, then shows the chosen one. An index outside the list leaves all pages hidden
// but is still recorded as the current page.
void ShopPanel::OnButtonPage(int index) {
  EndPreview();
  for (size_t i = 0; i < srPages.size(); ++i)
    if (srPages[i]) srPages[i]->gameObject().SetActive(false);
  auto tint = [](const sd::Ref<sd::Button>& tab, const sd::Color& c) {
    // The colour goes to the image on the tab's first child, not to the tab's own image.
    sd::Transform* first = tab ? tab->transform().GetChild(0) : nullptr;
    if (sd::Image* img = first ? first->gameObject().GetComponent<sd::Image>() : nullptr) img->color = c;
  };
  for (const auto& tab : btnPages) tint(tab, colorNormal);
  if (index >= 0 && index < static_cast<int>(srPages.size()) && srPages[static_cast<size_t>(index)])
    srPages[static_cast<size_t>(index)]->gameObject().SetActive(true);
  if (index >= 0 && index < static_cast<int>(btnPages.size()))
    tint(btnPages[static_cast<size_t>(index)], colorPress);
  // Page 4 is the dance list. On every other page the flag is set, which tells the animator to
  // leave a dance.
  if (animModel) animModel->SetBool("exitdance", index != 4);
  currentPage_ = index;
}

// Takes the other items of the same kind out of use, so that one of each kind remains. If hat 12
// is in use and hat 15 is chosen, 12 drops to state 1 and its button is refreshed. The kind is
// typeSkin, not the page, so entries on two pages can displace each other. The state of the chosen
// item is not written here.
void ShopPanel::CheckSellectSkin(ButtonShopUI* btn, bool showAnimModel) {
  if (!btn) return;
  // The preview is dropped directly and not through EndPreview, because SetSkin below dresses the
  // model anyway.
  previewing_ = nullptr;
  if (btnBuyItem) btnBuyItem->gameObject().SetActive(false);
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

void ShopPanel::SetSkin(bool showAnim) { SetSkin(showAnim, nullptr); }

// Empties both anchors, then places every worn item again, so nothing from an earlier look stays
// on the model. The animator is passed on only when showAnim is set.
void ShopPanel::SetSkin(bool showAnim, const SkinInfo* tryOn) {
  for (sd::Transform* anchor : {tranSkin.get(), tranSkinBonus.get()}) {
    if (!anchor) continue;
    // Goes from the last child to the first, so the indexes still to come stay right when a
    // recycled child leaves the anchor.
    for (int i = anchor->childCount() - 1; i >= 0; --i) ObjectPoolExtensions::Recycle(anchor->GetChild(i));
  }
  DontDestroy* root = dondestroy ? dondestroy.get() : DontDestroy::Instance.get();
  if (!root) return;
  // A copy, so that trying an item on leaves the root's own list as it was.
  std::vector<SkinInfo> worn = root->skinCurrent;
  if (tryOn) {
    // With skin 1 and hat 12 worn, trying hat 15 gives skin 1 and hat 15. With no hat worn, hat 15
    // is added at the end.
    bool placed = false;
    for (SkinInfo& item : worn)
      if (item.typeSkin == tryOn->typeSkin) item = *tryOn, placed = true;
    if (!placed) worn.push_back(*tryOn);
  }
  for (const SkinInfo& item : worn)
    root->setSkinForMode(item, skinPrototype.get(), tranSkin.get(), tranSkinBonus.get(),
                         showAnim ? animModel.get() : nullptr);
}

void ShopPanel::Update() {
  if (!btnWatchVideo || !ads) return;
  const bool loaded = ads->videoLoaded();
  if (btnWatchVideo->gameObject().activeSelf() != loaded) btnWatchVideo->gameObject().SetActive(loaded);
}

// The daily limit is tested before availability, so a player who has used up the day gets that
// notice even while a video is loaded. On each path that returns false the reward is not run.
bool ShopPanel::WatchVideoFor(std::function<void()> reward) {
  AdmobAds* service = ads ? ads.get() : AdmobAds::Instance.get();
  auto notice = [](const char* text) {
    if (DontDestroy* root = DontDestroy::Instance.get(); root && root->noticePanel)
      root->noticePanel->ShowNotice(text, nullptr);
  };
  if (!service) {
    sd::Log::Warning("shop: no advert service for a video");
    return false;
  }
  if (service->CheckLimitVideo()) {
    notice("There are no more rewards today. Come back later!");
    return false;
  }
  if (!service->checkHasVideo()) {
    notice("No video is ready yet. Try again in a moment.");
    return false;
  }
  // The day's count and the reward are one write.
  service->ShowVideoAds([reward = std::move(reward)] {
    sd::PrefsTransaction rewarded;
    CheckDay::NumInDay(CheckDay::NumInDay() + 1);
    reward();
  });
  return true;
}

void ShopPanel::OnButtonWatchVideoReward() {
  // The coins do not depend on the panel: they are added even if it is gone by the end of the
  // video, and only the label needs it.
  WatchVideoFor([self = sd::Ref<ShopPanel>(this)] {
    DataCache::AddCoins(CoinManager::CoinBonusVideoInShop);
    if (self) self->SetTextCoins();
  });
}

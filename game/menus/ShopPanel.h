#pragma once
// The item shop: five pages of item buttons built from the catalogue, the preview model that
// wears the items in use, the coin balance and a rewarded video for coins. Built once a run, by
// the persistent root's first frame, while the panel is still hidden.
#include <functional>
#include <memory>
#include <vector>

#include "game/menus/FrameBase.h"

namespace sd {
class Animator;
class Button;
class Camera;
class ScrollRect;
class SkinnedMeshRenderer;
class Text;
}  // namespace sd
class AdmobAds;
class ButtonShopUI;
class DontDestroy;
class ShopData;
struct SkinInfo;

class ShopPanel : public FrameBase {
  SD_COMPONENT(ShopPanel)

 public:
  std::vector<sd::Ref<sd::Button>> btnPages;
  std::vector<sd::Ref<sd::ScrollRect>> srPages;
  std::vector<sd::Ref<ButtonShopUI>> btnShopUIs;
  std::shared_ptr<ShopData> data;
  sd::Ref<ButtonShopUI> btnShopUI;
  sd::Ref<sd::Camera> cam;
  sd::Ref<sd::SkinnedMeshRenderer> skinPrototype;
  sd::Ref<sd::Transform> tranSkin;
  sd::Ref<sd::Transform> tranSkinBonus;
  sd::Ref<sd::Animator> animRotation;
  sd::Ref<sd::Animator> animModel;
  sd::Ref<sd::Text> txtNumCoins;
  sd::Ref<sd::Button> btnWatchVideo;
  // Under the preview: buys (or, for a video item, plays the video for) the locked item on
  // show; its label reads "BUY" or "WATCH".
  sd::Ref<sd::Button> btnBuyItem;
  sd::Ref<sd::Text> txtBuyItem;
  sd::Color colorNormal = sd::Color::white();
  sd::Color colorPress = sd::Color::white();
  sd::Ref<DontDestroy> dondestroy;

  void Start() override;
  // Keeps the video button shown exactly while a video is loaded.
  void Update() override;
  void Show(Action actionHide) override;
  void Hide() override;
  // A first tap on a locked item: the preview model wears it and the buy button comes up. True
  // when `btn` was already on show, so the tap buys.
  bool PreviewItem(ButtonShopUI* btn);
  // Back to the items in use, no item on show.
  void EndPreview();
  ButtonShopUI* previewing() const;
  void OnButtonBuyItem();
  void SetTextCoins();
  void InitShop();
  void CreatAShop(const std::vector<SkinInfo>& skins, sd::Transform* parent);
  void OnButtonPage(int index);
  void CheckSellectSkin(ButtonShopUI* btn, bool showAnimModel);
  void SetSkin(bool showAnim);
  // The items in use, with `tryOn` in place of the one of its kind.
  void SetSkin(bool showAnim, const SkinInfo* tryOn);
  void OnButtonWatchVideoReward();
  // A rewarded video that runs `reward` when it has played to its end; the notice instead when
  // today's videos are used up or none is loaded. True when the video is on screen.
  bool WatchVideoFor(std::function<void()> reward);

  // The page shown last, or -1 before the first.
  int currentPage() const { return currentPage_; }

 private:
  sd::Ref<AdmobAds> ads;
  int currentPage_ = -1;
  sd::Ref<ButtonShopUI> previewing_;
};

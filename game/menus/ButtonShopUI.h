#pragma once
// One item button of the shop: the item's icon and name, a lock while it is not owned, then its
// price or video badge, "owned", or a tick and a frame colour on the item in use. Tapping buys a locked item
// or puts an owned one into use.
#include "engine/core/Engine.h"
#include "game/menus/SkinInfo.h"

namespace sd {
class Button;
class Image;
class Text;
}  // namespace sd

class ButtonShopUI : public sd::Behaviour {
  SD_COMPONENT(ButtonShopUI)

 public:
  SkinInfo infor;
  bool isLock = false;
  sd::Ref<sd::Image> imgIcon;
  sd::Ref<sd::Image> imgLock;
  sd::Ref<sd::Image> imgVideo;
  sd::Ref<sd::Image> imgSelect;
  sd::Ref<sd::Image> imgNone;
  sd::Ref<sd::Button> btnBuy;
  sd::Ref<sd::Text> txtPrite;
  // The item's name; "owned" on an owned item not in use; the tick on the item in use.
  sd::Ref<sd::Text> txtName;
  sd::Ref<sd::Text> txtOwned;
  sd::Ref<sd::Image> imgTick;
  sd::Color clSelect = sd::Color::white();
  sd::Color clNormal = sd::Color::white();

  void Start() override;
  void Init(const SkinInfo& infor, bool isLock, bool isSelect, bool isNone);
  void UpdateState(bool islock, bool isSelect);
  void OnButtonBuy();
  // Owns the item and puts it into use (after a purchase or a watched video).
  void Unlock();
};

#pragma once
// One button of the level grid: the level's number, a lock while the level is closed, and a
// click that starts the level at its first round with the race running at once.
#include <memory>

#include "engine/core/Engine.h"

namespace sd {
class Button;
class Sprite;
class Text;
}  // namespace sd

class ButtonLevel : public sd::Behaviour {
  SD_COMPONENT(ButtonLevel)

 public:
  // The level's index, counted from 0: the button of level n has index n - 1.
  int index = 0;
  bool isLock = false;
  std::shared_ptr<sd::Sprite> lockSp;
  std::shared_ptr<sd::Sprite> unlockSp;
  sd::Ref<sd::Button> levelbtn;
  sd::Ref<sd::Text> txtLevel;

  void Init(int index, bool isLock);
  void OpenLevel();
  void OnButtonLevelClick();

 private:
  void ShowSprite(const std::shared_ptr<sd::Sprite>& sprite);
};

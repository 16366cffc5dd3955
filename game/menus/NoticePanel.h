#pragma once
// The one-line notice: the only way the game shows a message to the user. Closed with its close
// button.
#include <string>

#include "game/menus/FrameBase.h"

namespace sd {
class Text;
}

class NoticePanel : public FrameBase {
  SD_COMPONENT(NoticePanel)

 public:
  sd::Ref<sd::Text> noticeTx;

  void ShowNotice(const std::string& notice, Action actionHide);
  // The text on show, as the player reads it (through the display-text table).
  std::string text() const;
};

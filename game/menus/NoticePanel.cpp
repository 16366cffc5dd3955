/*
 * Sets the notice text before the panel is activated, so the panel opens with the new message and
 * not the one before.
 */
#include "game/menus/NoticePanel.h"

#include "engine/ui/Text.h"

SD_REGISTER_COMPONENT_BASE(NoticePanel, FrameBase)

void NoticePanel::Register(sd::TypeBuilder<NoticePanel>& t) { t.field("noticeTx", &NoticePanel::noticeTx); }

void NoticePanel::ShowNotice(const std::string& notice, Action actionHide) {
  if (noticeTx) noticeTx->text = notice;
  Show(std::move(actionHide));
}

std::string NoticePanel::text() const { return noticeTx ? noticeTx->shownText() : std::string(); }

// The hint the game shows a new player: "hint" when it shows (with its text) and when it goes.
#include "apps/common/Extensions.h"
#include "engine/ui/Text.h"
#include "game/race/LetGoHint.h"

namespace sd::sim {
namespace {

class HintObserver : public Observer {
 public:
  void AfterFrame(EventLog& log) override {
    const LetGoHint* hint = LetGoHint::Instance.get();
    const bool showing = hint && hint->showing();
    if (showing == shown_) return;
    shown_ = showing;
    nlohmann::json fields{{"shown", showing}};
    if (showing && hint->box)
      if (const Text* text = hint->box->GetComponentInChildren<Text>()) fields["text"] = text->text;
    log.Emit("hint", fields);
  }

 private:
  bool shown_ = false;
};

const RegisterObserver hints("hint", [] { return std::make_unique<HintObserver>(); });

}  // namespace
}  // namespace sd::sim

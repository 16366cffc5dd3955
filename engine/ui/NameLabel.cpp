/*
 * Copies the name of the target, or else of the parent, into the Text beside it on every late
 * update, so a rename needs no notification.
 */
#include "engine/ui/NameLabel.h"

#include "engine/ui/Text.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(NameLabel, Behaviour)

void NameLabel::Register(TypeBuilder<NameLabel>& t) {
  t.field("target", &NameLabel::target)
      .field("prefix", &NameLabel::prefix)
      .field("suffix", &NameLabel::suffix);
}

void NameLabel::LateUpdate() {
  const GameObject* named = target ? target.get() : gameObject().parentObject();
  Text* label = GetComponent<Text>();
  if (!named || !label) return;
  std::string shown = prefix + named->name + suffix;
  // Assigned only on a difference, which leaves an unchanged label untouched.
  if (label->text != shown) label->text = std::move(shown);
}

}  // namespace sd

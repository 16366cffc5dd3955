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
  Text* label = label_.Get(gameObject());
  if (!named || !label) return;
  // Compared piece by piece: the label is asked every frame and seldom changes.
  const std::string& text = label->text;
  const std::string& name = named->name;
  if (prefix.empty() && suffix.empty()) {  // the usual label: the name alone
    if (text != name) label->text = name;
    return;
  }
  if (text.size() == prefix.size() + name.size() + suffix.size() &&
      text.compare(0, prefix.size(), prefix) == 0 && text.compare(prefix.size(), name.size(), name) == 0 &&
      text.compare(prefix.size() + name.size(), suffix.size(), suffix) == 0)
    return;
  label->text = prefix + name + suffix;
}

}  // namespace sd

/*
 * Turns a label's text into runs and finds the sprites they name. The text is translated before it
 * is parsed, so sprite tags can come from the translation as well. SpriteFor() then resolves one
 * run at a time, and its null result means there is no sprite to show.
 */
#include "engine/ui/Text.h"

#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/TextTable.h"

namespace sd {

namespace {
std::vector<std::string>& defaultSprites() {
  static std::vector<std::string> names;
  return names;
}
}  // namespace

SD_REGISTER_COMPONENT_BASE(Text, Graphic)

void Text::Register(TypeBuilder<Text>& t) {
  t.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("richText", &Text::richText)
      .field("wordWrap", &Text::wordWrap)
      .field("sprites", &Text::sprites)
      .field("fontStyle", &Text::fontStyle)
      .field("outlineColor", &Text::outlineColor)
      .field("outlineWidth", &Text::outlineWidth);
}

const std::string& Text::shownText() const { return TextTable::Translate(text); }

std::vector<TextRun> Text::runs() const {
  const std::string& shown = shownText();
  // Without rich text, tags stay literal characters in one run; empty text gives no runs, as in
  // ParseRichText().
  if (!richText)
    return shown.empty() ? std::vector<TextRun>{} : std::vector<TextRun>{{TextRun::Kind::Text, shown}};
  return ParseRichText(shown);
}

std::shared_ptr<Sprite> Text::SpriteFor(const TextRun& run) const {
  if (run.kind != TextRun::Kind::Sprite) return nullptr;
  // A name wins over an index. For "coin", the label's own sprites are tried as "coin" or
  // "ui/coin", then the atlas as "ui/coin".
  if (!run.spriteName.empty()) {
    for (const auto& s : sprites)
      if (s && (s->name == run.spriteName || s->name == "ui/" + run.spriteName)) return s;
    return SpriteAtlas::Get().Find("ui/" + run.spriteName);
  }
  // The default names serve only a label with no sprites of its own; an index beyond its own list
  // gives null.
  if (sprites.empty()) {
    const auto& names = defaultSprites();
    return run.sprite >= 0 && run.sprite < static_cast<int>(names.size())
               ? SpriteAtlas::Get().Find(names[static_cast<size_t>(run.sprite)])
               : nullptr;
  }
  return run.sprite >= 0 && run.sprite < static_cast<int>(sprites.size())
             ? sprites[static_cast<size_t>(run.sprite)]
             : nullptr;
}

void Text::SetDefaultSprites(std::vector<std::string> spriteNames) {
  defaultSprites() = std::move(spriteNames);
}

}  // namespace sd

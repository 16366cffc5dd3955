#pragma once
// A text label, plain or rich. With richText on, inline sprite tags ("{0} <sprite=0>" once
// formatted) draw sprites of the label's sprite set; see RichText.h. A label with an empty
// sprite set uses the default set, atlas sprites named by the game at start-up.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Sprite.h"

namespace sd {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
inline std::vector<EnumEntry> sd_enum_entries(TextAnchor*) {
  return {{"UpperLeft", 0},   {"UpperCenter", 1}, {"UpperRight", 2},  {"MiddleLeft", 3}, {"MiddleCenter", 4},
          {"MiddleRight", 5}, {"LowerLeft", 6},   {"LowerCenter", 7}, {"LowerRight", 8}};
}

inline std::vector<EnumEntry> sd_enum_entries(FontStyle*) { return {{"Normal", 0}, {"Bold", 1}}; }

class Text : public Graphic {
  SD_COMPONENT(Text)

 public:
  std::string text;
  int fontSize = 36;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;
  bool wordWrap = true;
  std::vector<std::shared_ptr<Sprite>> sprites;
  // The interface's house style is bold.
  FontStyle fontStyle = FontStyle::Bold;
  // A ring of outlineColor round the glyphs, outlineWidth canvas units wide (at most a tenth of
  // the font size); none while the colour is clear.
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;

  // What a player reads: `text` through the display-text table (TextTable.h).
  const std::string& shownText() const;
  // What to draw: the parsed runs of the shown text, or all of it as one run when richText is off.
  std::vector<TextRun> runs() const;
  // The sprite a sprite run stands for, or null.
  std::shared_ptr<Sprite> SpriteFor(const TextRun& run) const;

  // Names of atlas sprites standing for <sprite=0>, <sprite=1>, ... in labels whose own set is
  // empty (empty until set).
  static void SetDefaultSprites(std::vector<std::string> spriteNames);
};

}  // namespace sd

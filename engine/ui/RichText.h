#pragma once
// Rich text: plain characters with inline sprite tags.
//
//   "150 <sprite=0>"          the text "150 " then sprite 0 of the label's sprite set
//   "<sprite index=2>"        sprite 2
//   "<sprite name=\"coin\">"  the sprite of that name
//
// Anything else between angle brackets is ordinary text.
#include <string>
#include <string_view>
#include <vector>

namespace sd {

struct TextRun {
  enum class Kind { Text, Sprite };
  Kind kind = Kind::Text;
  std::string text;        // Text runs
  int sprite = -1;         // Sprite runs by index (-1 when named)
  std::string spriteName;  // Sprite runs by name
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Adjacent characters form one text run; empty texts give no runs.
std::vector<TextRun> ParseRichText(std::string_view text);
// The text runs joined, sprites left out.
std::string StripRichText(std::string_view text);

}  // namespace sd

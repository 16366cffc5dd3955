/*
 * Splits a string into text and sprite runs in one scan from left to right. Each '<' is tried as
 * the start of a sprite tag, and whatever does not parse stays in the text, so malformed input is
 * kept rather than reported. StripRichText uses the same parse, so both agree on what a tag is.
 */
#include "engine/ui/RichText.h"

#include <cctype>

namespace sd {

namespace {
bool ParseIndex(std::string_view s, int& out) {
  // Six digits keep the number at 999999 or less, so the int cannot overflow. Signs and spaces are
  // refused below.
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// The inside of a tag, "sprite=0" etc.; false when it is no sprite tag.
bool ParseSpriteTag(std::string_view tag, TextRun& run) {
  // Reset first, so an indexed tag has no name and a named one keeps index -1.
  run = TextRun{TextRun::Kind::Sprite};
  if (tag.rfind("sprite=", 0) == 0) return ParseIndex(tag.substr(7), run.sprite);
  if (tag.rfind("sprite index=", 0) == 0) return ParseIndex(tag.substr(13), run.sprite);
  if (tag.rfind("sprite name=", 0) == 0) {
    std::string_view n = tag.substr(12);
    // The quotes are optional, but only as a pair; one left over makes the tag ordinary text.
    if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
    if (n.empty() || n.find('"') != std::string_view::npos) return false;
    run.spriteName = std::string(n);
    return true;
  }
  return false;
}
}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
  std::vector<TextRun> runs;
  auto addText = [&](std::string_view s) {
    if (s.empty()) return;
    if (!runs.empty() && runs.back().kind == TextRun::Kind::Text)
      runs.back().text += s;
    else
      runs.push_back({TextRun::Kind::Text, std::string(s)});
  };
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('<', i);
    if (open == std::string_view::npos) {
      addText(text.substr(i));
      break;
    }
    addText(text.substr(i, open - i));
    const size_t close = text.find('>', open + 1);
    TextRun run;
    if (close != std::string_view::npos && ParseSpriteTag(text.substr(open + 1, close - open - 1), run)) {
      runs.push_back(std::move(run));
      i = close + 1;
    } else {
      // Consumes just the '<', so a tag further on is still found: "<<sprite=1>" gives the text
      // "<" and then sprite 1.
      addText(text.substr(open, 1));
      i = open + 1;
    }
  }
  return runs;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const TextRun& r : ParseRichText(text))
    if (r.kind == TextRun::Kind::Text) out += r.text;
  return out;
}

}  // namespace sd

/*
 * Finds a named entry in `materials`, parses one of its colour texts and writes the result into
 * the material the entry points to. The three operations share Entry for the lookup and hexToColor
 * for the parsing, and parse afresh on each call. A failed lookup logs and changes nothing,
 * whereas unreadable text still writes black. The contrast and formatting functions are separate
 * helpers that touch no instance state.
 */
#include "game/hazards/materialmanager.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Reset.h"

SD_REGISTER_COMPONENT_BASE(materialmanager, sd::Behaviour)

SD_ON_RESET(materialmanager, ResetOrder::Game, [] { materialmanager::Implement.reset(); })

void materialmanager::Objects::Describe(sd::RecordBuilder<Objects>& b) {
  b.field("Name", &Objects::Name)
      .field("mat", &Objects::mat)
      .field("MaterialColor", &Objects::MaterialColor)
      .field("TopColor", &Objects::TopColor)
      .field("BottomColor", &Objects::BottomColor);
}

void materialmanager::Register(sd::TypeBuilder<materialmanager>& t) {
  t.field("materials", &materialmanager::materials)
      .op("apply", &materialmanager::apply)
      .op("applyTopColr", &materialmanager::applyTopColr)
      .op("applyBotColr", &materialmanager::applyBotColr);
}

void materialmanager::Awake() {
  // A later instance leaves a live earlier one in place.
  if (!Implement) Implement = this;
}

// The first name match decides: if it has no material, later duplicates are not tried. The pointer
// refers into `materials`, so it must not be kept across changes to that vector.
const materialmanager::Objects* materialmanager::Entry(const std::string& name, const char* op) const {
  for (const Objects& o : materials) {
    if (o.Name != name) continue;
    if (o.mat) return &o;
    sd::Log::Warning("materialmanager on '{}': {}(\"{}\"): the entry has no material", gameObject().path(),
                     op, name);
    return nullptr;
  }
  sd::Log::Warning("materialmanager on '{}': {}(\"{}\"): no entry of that name", gameObject().path(), op,
                   name);
  return nullptr;
}

void materialmanager::apply(const std::string& name) {
  if (const Objects* o = Entry(name, "apply")) o->mat->color = hexToColor(o->MaterialColor);
}

void materialmanager::applyTopColr(const std::string& name) {
  if (const Objects* o = Entry(name, "applyTopColr")) o->mat->SetColor("_TopColor", hexToColor(o->TopColor));
}

void materialmanager::applyBotColr(const std::string& name) {
  if (const Objects* o = Entry(name, "applyBotColr"))
    o->mat->SetColor("_BottomColor", hexToColor(o->BottomColor));
}

namespace {

void EraseAll(std::string& text, std::string_view what) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
}

// Two hexadecimal digits at `at`; false when they are missing or not digits.
bool Byte(const std::string& text, size_t at, float& out) {
  if (at + 2 > text.size()) return false;
  unsigned value = 0;
  const char* first = text.data() + at;
  const auto [end, ec] = std::from_chars(first, first + 2, value, 16);
  // from_chars accepts a valid prefix, so "1G" parses as 1; checking the end rejects it.
  if (ec != std::errc() || end != first + 2) return false;
  out = static_cast<float>(value) / 255.0f;
  return true;
}

}  // namespace

sd::Color materialmanager::hexToColor(std::string hex) {
  const std::string given = hex;
  EraseAll(hex, "0x");
  EraseAll(hex, "#");
  sd::Color c{0, 0, 0, 1};
  // "#FF8000" becomes "FF8000" and gives 1, about 0.502 and 0. Fewer than six digits fail here.
  bool ok = Byte(hex, 0, c.r) && Byte(hex, 2, c.g) && Byte(hex, 4, c.b);
  // Only a length of eight reads opacity; with other lengths, anything after the sixth digit is
  // ignored.
  if (ok && hex.size() == 8) ok = Byte(hex, 6, c.a);
  if (!ok) {
    // A theme typo shows as black rather than stopping the level.
    sd::Log::Warning(
        "materialmanager: \"{}\" is not a colour (RRGGBB or RRGGBBAA, after an optional # or 0x)", given);
    return sd::Color::black();
  }
  return c;
}

float materialmanager::contrastRatio(const sd::Color& a, const sd::Color& b) {
  auto luminance = [](const sd::Color& c) {
    auto linear = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
  };
  const float la = luminance(a), lb = luminance(b);
  // Ordering by luminance makes the arguments interchangeable. Black against white gives 1.05 /
  // 0.05 = 21, and equal colours give 1.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::string materialmanager::colorToHex(Color32 color) {
  return fmt::format("{:02X}{:02X}{:02X}", color.r, color.g, color.b);
}

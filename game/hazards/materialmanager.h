#pragma once
// The course's colour theme: recolours shared materials from colours written as hexadecimal text
// ("#RRGGBB", "0xRRGGBB" or "RRGGBB", optionally followed by AA). Because the materials are
// shared, every object drawn with one changes at once, and the colours stay on the materials
// after the scene that wrote them has gone. The scene binds the three operations to its events.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"

class materialmanager : public sd::Behaviour {
  SD_COMPONENT(materialmanager)

 public:
  using Color32 = sd::Rgba8;

  // One recolourable material, found by its name.
  struct Objects {
    std::string Name;
    std::shared_ptr<sd::Material> mat;
    std::string MaterialColor;
    std::string TopColor;
    std::string BottomColor;
    static void Describe(sd::RecordBuilder<Objects>& b);
  };

  // The first live instance.
  static inline sd::Ref<materialmanager> Implement;

  std::vector<Objects> materials;

  void Awake() override;
  // The main colour of the named entry's material := its MaterialColor.
  void apply(const std::string& name);
  // The material's "_TopColor" := TopColor.
  void applyTopColr(const std::string& name);
  // The material's "_BottomColor" := BottomColor.
  void applyBotColr(const std::string& name);

  // Channels are the bytes divided by 255; opaque unless the digits are exactly eight.
  static sd::Color hexToColor(std::string hex);
  // Red, green and blue as six upper-case digits, without prefix or opacity.
  static std::string colorToHex(Color32 color);
  // The luminance contrast ratio of two colours, 1 to 21, by WCAG 2's relative luminance.
  static float contrastRatio(const sd::Color& a, const sd::Color& b);
  // The least contrast a hazard's colours keep against the track, so a hazard reads at a glance.
  static constexpr float kHazardContrast = 3;

 private:
  // The first entry of that exact name, or null (logged).
  const Objects* Entry(const std::string& name, const char* op) const;
};

#pragma once
// One entry of the item catalogue, and the kinds of items and of prices.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace sd {
class Material;
class Prefab;
class Sprite;
}  // namespace sd

enum class SkinType : int { skin = 0, hat = 1, glass = 2, dance = 3 };
enum class BuyType : int { byCoins = 0, byVideo = 1 };

inline std::vector<sd::EnumEntry> sd_enum_entries(SkinType*) {
  return {{"skin", 0}, {"hat", 1}, {"glass", 2}, {"dance", 3}};
}
inline std::vector<sd::EnumEntry> sd_enum_entries(BuyType*) { return {{"byCoins", 0}, {"byVideo", 1}}; }

struct SkinInfo {
  int id = 0;
  // For a dance: the animation state and parameter of that name.
  std::string name;
  std::shared_ptr<sd::Sprite> icon;
  BuyType type = BuyType::byCoins;
  SkinType typeSkin = SkinType::skin;
  float price = 0;
  std::shared_ptr<sd::Material> skinMaterial;
  // Template of the object placed on the model (hat, glasses or a skin's decoration); may be empty.
  std::shared_ptr<sd::Prefab> decoObject;

  static void Describe(sd::RecordBuilder<SkinInfo>& r);
};

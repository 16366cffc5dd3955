#pragma once
// The item catalogue: five lists of entries, one a shop page, read from a catalogue file
// ("data/shop" reads assets/data/shop.json):
//
//   { "Skins": [ {"id": 1, "name": "Lime", "type": "byCoins", "typeSkin": "skin", "price": 300,
//                 "skinMaterial": "skins/lime", "decoObject": "prefabs/deco/antenna.json"} ],
//     "Characters": [...], "Hats": [...], "Glass": [...], "Dance": [...] }
//
// Ids are unique over the whole catalogue (a repeated id is a load error). An entry without an
// "icon" gets one drawn from the item itself (ItemIcons).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "game/menus/SkinInfo.h"

class ShopData : public sd::Asset {
 public:
  std::vector<SkinInfo> Skins;
  std::vector<SkinInfo> Characters;
  std::vector<SkinInfo> Hats;
  std::vector<SkinInfo> Glass;
  std::vector<SkinInfo> Dance;

  // The five lists in page order.
  std::vector<const std::vector<SkinInfo>*> Pages() const {
    return {&Skins, &Characters, &Hats, &Glass, &Dance};
  }
  // The entry with that id, or null.
  const SkinInfo* Find(int id) const;

  static std::shared_ptr<ShopData> FromJson(const nlohmann::json& doc, const std::string& file,
                                            std::string& error);
};

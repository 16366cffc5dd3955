/*
 * Reads the item catalogue from JSON, checks it and completes its pictures. A loader registered at
 * program start lets the asset system build a ShopData by name: it reads the file and hands the
 * document to FromJson. That fills the five lists, checks all entries together, and gives back
 * either a whole catalogue or null with the collected messages. Icons are drawn only once the
 * checks have passed.
 */
#include "game/menus/ShopData.h"

#include <fmt/format.h>

#include <cmath>
#include <set>

#include "engine/core/Prefab.h"
#include "engine/render/Material.h"
#include "engine/ui/Sprite.h"
#include "game/menus/ItemIcons.h"

namespace {
// The dearest item the catalogue may hold: below the largest balance, with room for the rewards.
constexpr float kMaxPrice = 1'000'000'000.f;

// Lets a catalogue be named with or without its extension: "data/shop" and "data/shop.json" both
// give "data/shop.json".
std::string FileOf(const std::string& name) {
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) return name;
  return name + ".json";
}

// The initialiser of this constant runs before main and is what registers the loader; the value
// itself is not used.
[[maybe_unused]] const bool kLoaderInstalled = [] {
  sd::Assets::RegisterLoader<ShopData>(
      [](const std::string& name, std::string& error) -> std::shared_ptr<ShopData> {
        const std::string file = FileOf(name);
        auto doc = sd::Assets::ReadJson(file, error);
        if (!doc) return nullptr;
        return ShopData::FromJson(*doc, file, error);
      });
  return true;
}();
}  // namespace

// Searches the lists in page order. The pointer refers to an element inside one of the vectors, so
// it holds only while the catalogue lives and its lists are not changed.
const SkinInfo* ShopData::Find(int id) const {
  for (const auto* list : Pages())
    for (const SkinInfo& s : *list)
      if (s.id == id) return &s;
  return nullptr;
}

std::shared_ptr<ShopData> ShopData::FromJson(const nlohmann::json& doc, const std::string& file,
                                             std::string& error) {
  auto data = std::make_shared<ShopData>();
  // Errors gather in the context instead of ending the read, so one load reports as many mistakes
  // as it can find.
  sd::LoadContext ctx;
  ctx.file = file;
  if (!doc.is_object()) ctx.Error("expected a catalogue: an object of the five lists");
  const std::pair<const char*, std::vector<SkinInfo>*> lists[] = {{"Skins", &data->Skins},
                                                                  {"Characters", &data->Characters},
                                                                  {"Hats", &data->Hats},
                                                                  {"Glass", &data->Glass},
                                                                  {"Dance", &data->Dance}};
  if (doc.is_object()) {
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      auto known = std::find_if(std::begin(lists), std::end(lists),
                                [&](const auto& l) { return it.key() == l.first; });
      if (known == std::end(lists)) {
        ctx.Error("unknown list \"" + it.key() + "\" (the lists are Skins, Characters, Hats, Glass, Dance)");
        continue;
      }
      // The list's key stays on the path while its entries are read, so that messages from the
      // reader name the list. It must come off again before the next key.
      ctx.fieldPath.push_back(it.key());
      sd::FieldTraits<std::vector<SkinInfo>>::Read(it.value(), *known->second, ctx);
      ctx.fieldPath.pop_back();
    }
  }
  // One set serves all five lists, because ids must be unique across pages: a hat with id 7
  // clashes with a skin with id 7.
  std::set<int> ids;
  for (const auto& [key, list] : lists) {
    for (size_t i = 0; i < list->size(); ++i) {
      const SkinInfo& s = (*list)[i];
      // Points the messages below at the entry, for example Hats and [2] for the third hat.
      ctx.fieldPath = {key, "[" + std::to_string(i) + "]"};
      if (!ids.insert(s.id).second) ctx.Error("id " + std::to_string(s.id) + " is used by another entry");
      // A price is a whole number of coins a balance can hold: a negative one would pay the buyer.
      if (!(s.price >= 0.f && s.price <= kMaxPrice) || s.price != std::floor(s.price))
        ctx.Error(fmt::format("price {} is not a whole number of coins from 0 to {}", s.price, kMaxPrice));
      if (s.typeSkin == SkinType::dance && s.name.empty())
        ctx.Error("a dance needs the name of its animation state");
    }
  }
  // A single error rejects the whole catalogue. The messages are added to what `error` already
  // holds, one to a line.
  if (!ctx.ok()) {
    for (const std::string& e : ctx.errors) error += (error.empty() ? "" : "\n") + e;
    return nullptr;
  }
  for (const auto& [key, list] : lists)
    for (SkinInfo& s : *list)
      if (!s.icon) s.icon = ItemIcons::Draw(s);
  // A "none" hat or glasses tile shows the bare runner: the first plain skin's picture.
  std::shared_ptr<sd::Sprite> bare;
  // A plain skin here has a negative id and no decoration; the first such entry in file order
  // wins.
  for (const SkinInfo& s : data->Skins)
    if (!s.decoObject && s.id < 0) {
      bare = s.icon;
      break;
    }
  // This replaces even an icon given in the file. Without a plain skin these tiles keep the icon
  // they have.
  for (auto* list : {&data->Hats, &data->Glass})
    for (SkinInfo& s : *list)
      if (s.id < 0 && bare) s.icon = bare;
  return data;
}

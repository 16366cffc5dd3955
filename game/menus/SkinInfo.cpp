/*
 * Ties the keys of a catalogue entry to the members of SkinInfo; renaming a key here means
 * changing the catalogue files too, while members may be renamed freely.
 */
#include "game/menus/SkinInfo.h"

#include "engine/core/Assets.h"
#include "engine/core/Prefab.h"
#include "engine/render/Material.h"
#include "engine/ui/Sprite.h"

void SkinInfo::Describe(sd::RecordBuilder<SkinInfo>& r) {
  r.field("id", &SkinInfo::id)
      .field("name", &SkinInfo::name)
      .field("icon", &SkinInfo::icon)
      .field("type", &SkinInfo::type)
      .field("typeSkin", &SkinInfo::typeSkin)
      .field("price", &SkinInfo::price)
      .field("skinMaterial", &SkinInfo::skinMaterial)
      .field("decoObject", &SkinInfo::decoObject);
}

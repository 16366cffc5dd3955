/*
 * Turns a JSON description into a material and answers property lookups by name. A loader
 * registered during static initialisation maps the asset name to a file, reads it and hands the
 * document to FromJson, which returns either a complete material or nothing, with the reasons in
 * error. The names "_Color" and "_MainTex" are routed to plain fields, while other colours and the
 * floats live in maps; entries under "colors" and "floats" go through the same setters that
 * running code uses.
 */
#include "engine/render/Material.h"

#include <set>

#include "engine/core/Log.h"

namespace sd {

namespace {
std::string FileOf(const std::string& name) {
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) return name;
  return "materials/" + name + ".json";
}

[[maybe_unused]] const bool kLoaderInstalled = [] {
  Assets::RegisterLoader<Material>(
      [](const std::string& name, std::string& error) -> std::shared_ptr<Material> {
        const std::string file = FileOf(name);
        auto doc = Assets::ReadContentJson(file, error);
        if (!doc) return nullptr;
        auto m = Material::FromJson(*doc, file, error);
        // The material carries the name it was asked for by, not the file path; error messages
        // carry the path.
        if (m) m->name = name;
        return m;
      });
  return true;
}();
}  // namespace

void Material::SetColor(const std::string& property, const Color& c) {
  if (property == "_Color")
    color = c;
  else
    colors_[property] = c;
}

Color Material::GetColor(const std::string& property) const {
  if (property == "_Color") return color;
  auto it = colors_.find(property);
  return it == colors_.end() ? Color::clear() : it->second;
}

bool Material::HasColor(const std::string& property) const {
  return property == "_Color" || colors_.count(property) > 0;
}

float Material::GetFloat(const std::string& property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetTextureOffset(const std::string& property, const Vector2& offset) {
  if (property == "_MainTex")
    mainTextureOffset = offset;
  else
    Log::Warning("material '{}' has no texture property '{}'", name, property);
}

Vector2 Material::GetTextureOffset(const std::string& property) const {
  return property == "_MainTex" ? mainTextureOffset : Vector2(0, 0);
}

std::shared_ptr<Material> Material::Clone() const {
  // The copy constructor takes the property maps by value but mainTexture as a pointer, so the
  // copy can change its colours and offsets alone while both still point at one texture.
  auto m = std::make_shared<Material>(*this);
  m->name = name + " (Instance)";
  return m;
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, const std::string& file,
                                             std::string& error) {
  LoadContext ctx;
  ctx.file = file;
  if (!j.is_object()) {
    error = file + ": expected a material description (an object), found " + JsonTypeName(j);
    return nullptr;
  }
  static const std::set<std::string> known = {"shader",       "color",  "texture", "textureOffset",
                                              "textureScale", "colors", "floats",  "particleShape"};
  auto m = std::make_shared<Material>();
  // nlohmann::json walks object keys in sorted order, so "color" is read before "colors", and a
  // "_Color" entry inside "colors" wins.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    ctx.fieldPath = {key};
    if (!known.count(key))
      ctx.Error("unknown key \"" + key + "\"");
    else if (key == "shader")
      FieldTraits<std::string>::Read(*it, m->shader, ctx);
    else if (key == "color")
      FieldTraits<Color>::Read(*it, m->color, ctx);
    else if (key == "texture")
      FieldTraits<std::shared_ptr<Texture>>::Read(*it, m->mainTexture, ctx);
    else if (key == "textureOffset")
      FieldTraits<Vector2>::Read(*it, m->mainTextureOffset, ctx);
    else if (key == "textureScale")
      FieldTraits<Vector2>::Read(*it, m->mainTextureScale, ctx);
    else if (key == "particleShape")
      FieldTraits<ParticleShape>::Read(*it, m->particleShape, ctx);
    else if (key == "colors" || key == "floats") {
      if (!it->is_object()) {
        ctx.Error("expected an object of property names, found " + JsonTypeName(*it));
        continue;
      }
      for (auto p = it->begin(); p != it->end(); ++p) {
        ctx.fieldPath = {key, p.key()};
        if (key == "colors") {
          Color c;
          FieldTraits<Color>::Read(*p, c, ctx);
          m->SetColor(p.key(), c);
        } else {
          float f = 0;
          FieldTraits<float>::Read(*p, f, ctx);
          m->SetFloat(p.key(), f);
        }
      }
    }
  }
  // Errors pile up across all keys before this check, so one load reports every bad key, one error
  // after another, and a half-read material is not returned.
  if (!ctx.ok()) {
    error.clear();
    for (const std::string& e : ctx.errors) error += (error.empty() ? "" : "\n") + e;
    return nullptr;
  }
  return m;
}

}  // namespace sd

#pragma once
// A material: a shader name, a main colour and texture, named colour and number properties.
// Materials are shared assets: every renderer that names one draws with the same object, so a
// change to it shows on all of them. A renderer's own copy comes from Renderer::material().
//
// By name through the asset cache: "track_main" (or "materials/track_main.json") reads
// assets/materials/track_main.json:
//   { "shader": "gradient", "color": "#FF8800", "texture": "tex/stripes",
//     "textureOffset": [0, 0], "textureScale": [1, 1],
//     "colors": { "_TopColor": [1, 1, 1], "_BottomColor": "#202020" }, "floats": { "_Glossiness": 0.2 },
//     "particleShape": "Confetti" }
#include <map>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"

namespace sd {

// How a particle system drawn with the material shows its particles: soft puffs that swell and
// fade (dust, splashes), or paper bits in bright hues of their own that turn as they fall.
enum class ParticleShape { Puff, Confetti };
inline std::vector<EnumEntry> sd_enum_entries(ParticleShape*) { return {{"Puff", 0}, {"Confetti", 1}}; }

class Material : public Asset {
 public:
  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

  std::string shader = "standard";
  // The main colour; also reachable as the colour property "_Color".
  Color color = Color::white();
  std::shared_ptr<Texture> mainTexture;
  Vector2 mainTextureOffset{0, 0};
  Vector2 mainTextureScale{1, 1};
  ParticleShape particleShape = ParticleShape::Puff;

  // Named colours ("_TopColor", "_BottomColor", ...). "_Color" is the main colour.
  void SetColor(const std::string& property, const Color& c);
  // Transparent black for a property never set.
  Color GetColor(const std::string& property) const;
  bool HasColor(const std::string& property) const;
  const std::map<std::string, Color>& colors() const { return colors_; }

  void SetFloat(const std::string& property, float v) { floats_[property] = v; }
  float GetFloat(const std::string& property) const;
  const std::map<std::string, float>& floats() const { return floats_; }

  // "_MainTex" is the main texture; it is the only texture property there is.
  void SetTextureOffset(const std::string& property, const Vector2& offset);
  Vector2 GetTextureOffset(const std::string& property) const;

  // An independent copy with every property; named "<name> (Instance)".
  std::shared_ptr<Material> Clone() const;

  // Reads a material description (the JSON above); false with `error` naming the problem.
  static std::shared_ptr<Material> FromJson(const nlohmann::json& j, const std::string& file,
                                            std::string& error);

 private:
  std::map<std::string, Color> colors_;
  std::map<std::string, float> floats_;
};

}  // namespace sd

#pragma once
// On the race camera: whatever comes between the camera and the player's runner (a moving block,
// a tunnel wall, a glove's beam) fades to a ghost of itself, so the runner stays in view; it comes
// back once the view is clear. The runners themselves and the ground under them never fade.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace sd {
class Material;
class Renderer;
}  // namespace sd

class OccluderFade : public sd::Behaviour {
  SD_COMPONENT(OccluderFade)

 public:
  // What is left of a faded object's opacity, and how fast it fades (fractions a second).
  float fadedAlpha = 0.3f;
  float fadeSpeed = 6;

  void LateUpdate() override;
  void OnDisable() override;

  // For tests: how far an object's renderer has faded (0 clear, 1 faded), -1 when it is not watched.
  float FadeOf(const sd::GameObject& object) const;

 private:
  struct Watched {
    sd::Ref<sd::Renderer> renderer;
    sd::Vector3 localMin{0}, localMax{0};
    float baseAlpha = 1;
    float fade = 0;
    // The see-through copy of the renderer's shared material made the first time it faded, and
    // the material it was copied from: the next fade of the same material uses it again.
    std::shared_ptr<sd::Material> faded;
    const sd::Material* fadedFrom = nullptr;
    // The mesh's box in the world, made for this world version of its transform (0: none yet).
    // Most of a course stands still, so most boxes are made once.
    std::uint64_t boxVersion = 0;
    sd::Vector3 lo{0}, hi{0};
    // The farthest the mesh's box reaches from the object's origin, in the mesh's own units; and a
    // ball holding the box in the world, made for this world version (0: none yet).
    float reach = 0;
    std::uint64_t ballVersion = 0;
    sd::Vector3 origin{0};
    float clear = 0;
    // An ancestor that stood still when the object last moved, its world version and position
    // then: while it stays so, the ball can be had from it and the local poses below it, without
    // the world pose of what moves in between.
    const sd::Transform* anchor = nullptr;
    std::uint64_t anchorVersion = 0;
    sd::Vector3 anchorAt{0};
    float anchorStretch = 1;
  };
  // The segments from the camera towards the runner this frame, and the box holding them.
  struct Sight {
    sd::Vector3 eye{0};
    sd::Vector3 ends[2];
    int segments = 0;
    sd::Vector3 lo{0}, hi{0};
  };
  void Collect();
  // Whether a segment of the sight passes through the watched mesh's box in the world.
  static bool InTheWay(Watched& w, const Sight& sight);
  // The ball holding the watched mesh's box, from its anchor; false when the anchor moved or is
  // no longer above it.
  static bool BallFromAnchor(Watched& w, const sd::Transform& t);
  void Apply(Watched& w) const;

  std::vector<Watched> watched_;
  bool collected_ = false;
};

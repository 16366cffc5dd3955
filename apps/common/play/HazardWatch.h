#pragma once
// What a bot that plays like a person sees of the hazards: the hit volumes (objects tagged
// "enemy" with a box or sphere collider) of the loaded scene, and how each one near the runner
// moved and turned over the last frames, so that a bot can foresee where it will be.
//
// The volumes are found once per scene (and looked for again only when objects have been made
// since), not in a walk over every object each frame; a volume found far away is measured again
// only once it could have come near (no hazard moves faster than kMostSpeed or jumps further than
// kMostJump at once; the runner's own moves, respawns included, are measured). Once its lists
// have their room a look allocates nothing. Any bot can keep one: call Look once a frame, Forget
// when the scene changes.
#include <cstdint>
#include <vector>

#include "engine/core/CachedComponent.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

namespace sd::sim {

// A hazard volume as seen this frame: where its box or sphere is and how it moves.
struct SeenHazard {
  const GameObject* object = nullptr;
  Vector3 position{0};  // of the volume's centre
  Quaternion rotation{1, 0, 0, 0};
  Vector3 velocity{0}, acceleration{0};
  Vector3 half{0};   // box half extents in the volume's own axes; x alone for a sphere's radius
  float corner = 0;  // the length of `half`: how far from its centre a box's corners are
  bool sphere = false;
  int frames = 0;  // frames it has been seen for in a row
  // Its rotation at the last look and the seconds since (0: no turn to go by): its spin, worked out
  // from them only when asked for (HazardWatch::Spin).
  Quaternion turnedFrom{1, 0, 0, 0};
  float turnTime = 0;
  mutable bool spinKnown = false;
  mutable Vector3 spin{0};      // angular velocity, radians a second
  mutable float spinRate = 0;   // its length
  mutable Vector3 spinAxis{0};  // it normalised, when it turns at all
};

class HazardWatch {
 public:
  // Units a second, and units.
  static constexpr float kMostSpeed = 60, kMostJump = 20;

  // The active volumes within `radius` of `here`, `dt` seconds after the last look (0: no motion
  // can be told).
  const std::vector<SeenHazard>& Look(const Vector3& here, float radius, float dt);
  // A new scene: what was seen and found belongs to objects that are gone.
  void Forget();
  // Where the volume will be `time` seconds on, going by its motion.
  static Vector3 CentreAt(const SeenHazard& h, float time) {
    return h.position + h.velocity * time + h.acceleration * (0.5f * time * time);
  }
  static Quaternion RotationAt(const SeenHazard& h, float time);
  // Its angular velocity, radians a second, from how it turned since the last look.
  static const Vector3& Spin(const SeenHazard& h);

 private:
  struct Volume {
    Ref<GameObject> object;
    CachedComponent<BoxCollider> box;
    CachedComponent<SphereCollider> ball;
    // Last measured beyond the radius: the budget (below) up to which it cannot have come in,
    // however it and the runner moved; measured again once the budget passes it.
    double until = -1;
    bool seen = false;  // within the radius at the last look
  };
  void Find();
  const SeenHazard* Last(const GameObject* h) const;

  std::vector<Volume> volumes_;  // in the world's order
  std::uint64_t madeWhenFound_ = 0;
  bool found_ = false;
  std::vector<SeenHazard> last_, seen_;  // kept between frames so their room is reused
  // Units a hazard and the runner may have closed between them since the scene was found: what a
  // hazard moves at most in the time, and the length of the runner's own way, look to look.
  double budget_ = 0;
  Vector3 lastHere_{0};
  bool looked_ = false;
};

}  // namespace sd::sim

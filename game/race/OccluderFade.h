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

  ~OccluderFade() override;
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
    // Where the index keeps it: its first entry in the cells (-1: not filed), its place in the
    // loose and fading lists (-1: not there), the frame it was last looked at, and while loose,
    // its world version then.
    int entries = -1;
    int loose = -1, fading = -1;
    std::uint32_t seen = 0;
    std::uint64_t looseVersion = 0;
    bool pinned = false;  // its bound cannot be filed: loose for good
    bool gone = false;    // its renderer was destroyed
  };
  // A transform watched for the index: the watched mesh on it (-1: none), what it is armed for,
  // whether it has turned or shifted since it was first watched, and for one that has shifted,
  // the box of the local positions it was seen at and the leash round them.
  struct Node {
    sd::Transform* transform = nullptr;  // null once destroyed
    int mesh = -1;
    std::uint8_t armed = 0;
    bool turned = false, shifted = false;
    sd::Vector3 seenLo{0}, seenHi{0}, leashAt{0};
    float leash = -1;
    // Takes in where the transform is now: a leash that does not hold it grows to hold it and
    // every place it was seen at, with room to spare.
    void Observe();
    // How far from its parent's origin the transform's origin can be, in the parent's units.
    float Reach() const;
  };
  // A mesh's place in one cell's list, and the next of the same mesh.
  struct Entry {
    int mesh = -1, bucket = -1, prev = -1, next = -1, nextOfMesh = -1;
  };
  // The segments from the camera towards the runner this frame, and the box holding them.
  struct Sight {
    sd::Vector3 eye{0};
    sd::Vector3 ends[2];
    int segments = 0;
    sd::Vector3 lo{0}, hi{0};
    // The box with room for rounding: a segment the slab test finds passing through a box passes
    // through one that meets this.
    sd::Vector3 roomLo{0}, roomHi{0};
  };
  void Collect();
  // Whether a segment of the sight passes through the watched mesh's box in the world.
  static bool InTheWay(Watched& w, const Sight& sight);
  // The ball holding the watched mesh's box, from its anchor; false when the anchor moved or is
  // no longer above it.
  static bool BallFromAnchor(Watched& w, const sd::Transform& t);
  void Apply(Watched& w) const;
  // Fades one watched mesh a step towards clear or faded, once a frame.
  void Visit(int i, const Sight& sight, float step);
  // The cells (x0, z0, x1, z1) of a box in the world that holds the mesh while what it is made
  // from stays as it is, and how many they are (0 when there is none to be had): its own box when
  // nothing on the way to the root has moved, else the ball round the anchor (the world's origin
  // when the anchor is null), which holds however the transforms up to the anchor turn and the
  // leashed ones below it shift.
  long Cover(const Watched& w, bool anchored, const sd::Transform* anchor, int cells[4]) const;

  // The index: the cells a mesh can be in, by a bound that holds until one of the transforms it
  // is made from reports a change of a kind that can break it.
  std::int64_t SlotOf(sd::Transform& t);
  // Files the mesh in the cells of its bound and arms what the bound is made from; false when
  // it cannot be (no room, too wide, a transform another watch has).
  bool File(int i);
  void Unfile(int i);
  // The filed meshes at or below a transform that reported a change: out of the cells, to be
  // filed again at once after a turn, else loose until they stand still.
  void Release(const sd::Transform& t, bool refile);
  void Drain();
  void Drop(int i);
  void Join(std::vector<int>& list, int Watched::*place, int i);
  void Leave(std::vector<int>& list, int Watched::*place, int i);
  void AddLoose(int i);
  void RemoveLoose(int i);
  void AddFading(int i);
  void RemoveFading(int i);

  std::vector<Watched> watched_;
  bool collected_ = false;
  sd::TransformWatch watch_;
  std::vector<Node> nodes_;
  std::vector<int> heads_;  // each bucket's first entry
  std::vector<Entry> entries_;
  int freeEntry_ = -1, freeEntries_ = 0;
  // Meshes looked at every frame whatever the view, those still faded a little, those to file
  // again once the reports are read, and those whose renderer went this frame.
  std::vector<int> loose_, fading_, refile_, dropped_;
  std::uint32_t frame_ = 0;
};

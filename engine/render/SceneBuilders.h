#pragma once
// The builders of the scene's render list: one per kind of drawn component, each adding what the
// components of its kind look like from one camera to that camera's view list. The render system
// runs them, in this order, for every camera once a frame, over the typed lists its components
// joined (so a builder sees only enabled components; it still skips those on inactive objects and
// those the camera culls or cannot see).
//
//   ViewScope scope(camera, view, groundProbe, bounds);
//   BuildMeshRenderers(meshes, scope);
//   BuildSkinnedMeshRenderers(skinned, scope);
//   BuildLineRenderers(lines, scope);
//   BuildParticleSystems(particles, scope);
//   scope.Finish();
#include <memory>
#include <unordered_map>

#include "engine/core/ComponentList.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace sd {

// What the builders need to know of a mesh, kept from frame to frame (a mesh never changes: a
// changed mesh is a new object).
class MeshBounds {
 public:
  struct Info {
    std::weak_ptr<const Mesh> mesh;
    float minY, maxY;
    Vector3 center;
    float radius;
  };
  const Info& Of(const std::shared_ptr<const Mesh>& m);

 private:
  std::unordered_map<const Mesh*, Info> info_;
};

// One camera's view being built: its list, what it sees, and the shared pieces every builder adds
// to (batches, shadows).
class ViewScope {
 public:
  // Clears `out` and sets its camera.
  ViewScope(const Camera& camera, ViewList& out, const GroundProbe& ground, MeshBounds& bounds);

  ViewList& out;
  MeshBounds& bounds;
  const CameraView& camera() const { return out.camera; }

  // The object is active and on a layer the camera draws.
  bool Shows(const GameObject& go) const;
  // A sphere touches the camera's view.
  bool Touches(const Vector3& center, float radius) const;
  // A blob on the ground under `bottom`, `rx` by `rz` wide, turned by `turn` (radians), of the
  // given strength: nothing without a ground probe or ground under it.
  void AddShadow(const Vector3& bottom, float rx, float rz, float turn, float strength);
  // The batch of this mesh, texture and surface in the opaque or the blended list.
  MeshBatch& Batch(const std::shared_ptr<const Mesh>& mesh, const std::shared_ptr<const Texture>& texture,
                   Surface surface, bool blended);
  // Orders what must be: blended batches far to near.
  void Finish();

 private:
  struct Frustum {
    glm::vec4 planes[6];
  };
  Frustum frustum_;
  int mask_;
  const GroundProbe& ground_;
};

void BuildMeshRenderers(ComponentList<MeshRenderer>& renderers, ViewScope& scope);
// Stick figures as capsules (eyes included); a skinned mesh without a figure as its mesh.
void BuildSkinnedMeshRenderers(ComponentList<SkinnedMeshRenderer>& renderers, ViewScope& scope);
void BuildLineRenderers(ComponentList<LineRenderer>& renderers, ViewScope& scope);
void BuildParticleSystems(ComponentList<ParticleSystem>& systems, ViewScope& scope);

}  // namespace sd

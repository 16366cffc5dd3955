/*
 * Turns the drawn components into one camera's view list. A ViewScope empties the list, copies the
 * camera's matrices into it and derives the culling planes from them. The builders then walk their
 * component lists, skip what the camera's layers or planes exclude, and append mesh batches,
 * capsules, line segments, particles and shadow blobs. Finish() comes last, since it sorts the
 * blended batches that the mesh builder has filled. MeshBounds supplies the sphere and height
 * range of a mesh, so that they are not worked out again for each view.
 */
#include "engine/render/SceneBuilders.h"

#include <algorithm>

#include "engine/anim/StickFigure.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Screen.h"

namespace sd {

namespace {

glm::vec4 V(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// The longest of the matrix's three axis columns. For a matrix of rotation and scale, a sphere's
// radius times this still covers the object when the scale is uneven: (1, 3, 2) gives 3.
float MaxScale(const glm::mat4& m) {
  return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// A missing material and an unknown shader name are both drawn lit.
Surface SurfaceOf(const Material* m) {
  if (!m) return Surface::Lit;
  if (m->shader == "unlit") return Surface::Unlit;
  if (m->shader == "water") return Surface::Water;
  return Surface::Lit;
}

// 1 until `from`, then smoothly down to 0 at 1.
float FadeOut(float t, float from) {
  // A smoothstep turned upside down. `from` must be below 1, as 1 - from is the divisor. With
  // `from` 0.8, a t of 0.9 gives u = 0.5 and a result of 0.5.
  const float u = math::Clamp01((t - from) / (1 - from));
  return 1 - u * u * (3 - 2 * u);
}

// For mesh renderers without a material; skinned meshes, figures and lines fall back to white.
const Color kDefaultColor{0.86f, 0.87f, 0.9f, 1};
// Below this radius on screen, in pixels, a mesh draws its coarse version.
constexpr float kLodPixels = 24;

}  // namespace

// Entries are keyed by address, and a new mesh may get the address of one that is gone. The weak
// pointer tells them apart: an expired one locks to null, which is not `m`, so the entry is worked
// out again and overwritten. `m` must not be null.
const MeshBounds::Info& MeshBounds::Of(const std::shared_ptr<const Mesh>& m) {
  auto it = info_.find(m.get());
  if (it != info_.end() && it->second.mesh.lock() == m) return it->second;
  Info info;
  info.mesh = m;
  const Vector3 lo = m->boundsMin(), hi = m->boundsMax();
  info.minY = lo.y;
  info.maxY = hi.y;
  info.center = (lo + hi) * 0.5f;
  // Half the box's diagonal, so the sphere reaches the corners: a 2 × 2 × 2 box gives about 1.73.
  info.radius = glm::length(hi - lo) * 0.5f;
  return info_[m.get()] = info;
}

// Keeps references to the list, the ground probe and the bounds, so all three must outlive the
// scope.
ViewScope::ViewScope(const Camera& camera, ViewList& view, const GroundProbe& ground, MeshBounds& meshBounds)
    : out(view), bounds(meshBounds), mask_(camera.cullingMask), ground_(ground) {
  out.opaque.clear();
  out.blended.clear();
  out.figures.clear();
  out.figureDetails.clear();
  out.blendedFigures.clear();
  out.shadows.clear();
  out.particles.clear();
  out.lines.clear();
  CameraView& cv = out.camera;
  cv.view = camera.viewMatrix();
  cv.projection = camera.projectionMatrix();
  cv.position = camera.transform().position();
  cv.clear = camera.clearFlags;
  cv.background = camera.backgroundColor;
  cv.farClip = camera.farClipPlane;
  // The view's six planes, from the rows of projection × view, facing in.
  const glm::mat4 m = cv.projection * cv.view;
  // glm stores matrices by column, so row i is gathered from the i-th component of each column.
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  glm::vec4* p = frustum_.planes;
  // A point is in view when its clip-space x, y and z lie between -w and w. Row 3 plus row 0
  // states x >= -w as a dot product that is not negative inside, row 3 minus row 0 states x <= w,
  // and the other pairs do the same for y and z.
  p[0] = row(3) + row(0);
  p[1] = row(3) - row(0);
  p[2] = row(3) + row(1);
  p[3] = row(3) - row(1);
  p[4] = row(3) + row(2);
  p[5] = row(3) - row(2);
  // With normals of length 1 the plane equation gives a distance in world units, which Touches()
  // needs to compare with a radius.
  for (glm::vec4& plane : frustum_.planes) plane /= glm::length(glm::vec3(plane));
}

// The & 31 keeps the shift within the mask's 32 bits, so layer 33 tests the same bit as layer 1.
bool ViewScope::Shows(const GameObject& go) const {
  return go.activeInHierarchy() && (mask_ & (1 << (go.layer & 31))) != 0;
}

// Rejects a sphere only when it lies wholly behind one plane. One just outside a corner of the
// view may still pass, which costs a draw but loses nothing visible.
bool ViewScope::Touches(const Vector3& c, float r) const {
  for (const glm::vec4& p : frustum_.planes)
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  return true;
}

// The probe starts a little above `bottom`, so that an object resting exactly on the ground still
// has the ground below the starting point.
void ViewScope::AddShadow(const Vector3& bottom, float rx, float rz, float turn, float strength) {
  if (!ground_ || strength <= 0) return;
  auto hit = ground_(bottom + Vector3(0, 0.05f, 0), 40);
  if (!hit) return;
  // The raised start can find ground slightly above `bottom`; the clamp then keeps the fade and
  // spread factors at 1. At a height of 2 the blob has 1 / 1.9, about 0.53, of its strength and
  // 1.24 times its width.
  const float height = std::max(0.0f, bottom.y - hit->point.y);
  // Fades and spreads as the object rises.
  const float fade = 1 / (1 + height * 0.45f);
  const float spread = 1 + height * 0.12f;
  // The blob is tested by its own place and size, not by those of the object that casts it.
  if (!Touches(hit->point, std::max(rx, rz) * spread)) return;
  out.shadows.push_back({glm::vec4(hit->point, strength * fade), glm::vec4(hit->normal, 0),
                         glm::vec4(rx * spread, rz * spread, turn, 0)});
}

// Searches the list for a batch with the same three keys and adds one if there is none. The
// reference points into a vector that a later call may grow, so use it before asking for another
// batch.
MeshBatch& ViewScope::Batch(const std::shared_ptr<const Mesh>& mesh,
                            const std::shared_ptr<const Texture>& tex, Surface s, bool blended) {
  std::vector<MeshBatch>& list = blended ? out.blended : out.opaque;
  for (MeshBatch& b : list)
    if (b.mesh == mesh && b.texture == tex && b.surface == s) return b;
  MeshBatch& b = list.emplace_back();
  b.mesh = mesh;
  b.texture = tex;
  b.surface = s;
  b.blended = blended;
  return b;
}

// Blending depends on drawing order, so what lies behind goes first. Whole batches are ordered, by
// the `distance` that BuildMeshRenderers() gave them.
void ViewScope::Finish() {
  std::sort(out.blended.begin(), out.blended.end(),
            [](const MeshBatch& a, const MeshBatch& b) { return a.distance > b.distance; });
}

void BuildMeshRenderers(ComponentList<MeshRenderer>& renderers, ViewScope& scope) {
  const CameraView& cv = scope.camera();
  renderers.ForEach([&](MeshRenderer& mr) {
    const GameObject& go = mr.gameObject();
    if (!mr.enabled() || !scope.Shows(go)) return;
    const MeshFilter* mf = mr.filter();
    if (!mf || !mf->mesh || mf->mesh->indices.empty()) return;
    const std::shared_ptr<const Mesh> mesh = mf->mesh;
    const MeshBounds::Info& info = scope.bounds.Of(mesh);
    const glm::mat4 model = go.transform().localToWorld();
    // The mesh's sphere taken to world space, used for culling, for the shadow and for the choice
    // of detail.
    const Vector3 center = Vector3(model * glm::vec4(info.center, 1));
    const float radius = info.radius * MaxScale(model);
    const Material* mat = mr.activeMaterial();
    // Comes before the mesh's own view test, because the shadow of an object above the view may
    // still fall inside it.
    if (mr.castShadows) {
      // Under the object's lowest point, as wide as the object.
      const float rx = std::max(0.2f, glm::length(Vector3(model[0])) * info.radius * 0.8f);
      const float rz = std::max(0.2f, glm::length(Vector3(model[2])) * info.radius * 0.8f);
      // Goes down from the centre by the mesh's lower half height, scaled by the length of the
      // model's y axis: a centre at 0, a minY of -1 and a y scale of 2 put the bottom 2 below the
      // world centre.
      const float bottom = center.y - glm::length(Vector3(model[1])) * (info.center.y - info.minY);
      // The turn is 0 when the object's z axis points along world z, and a quarter turn when it
      // points along world x.
      const Vector3 fwd = Vector3(model[2]);
      scope.AddShadow({center.x, bottom, center.z}, rx, rz, std::atan2(fwd.x, fwd.z), 0.8f);
    }
    if (!scope.Touches(center, radius)) return;
    // Small on screen: the coarse version, when the mesh has one.
    std::shared_ptr<const Mesh> drawn = mesh;
    // For a perspective projection, radius / distance × projection[1][1] is the radius as a share
    // of half the screen's height, and the rest turns it into pixels. Radius 0.5 at distance 50
    // with a factor of 1.73 and a height of 1920 gives about 16.6, below 24, so the coarse mesh is
    // drawn. The floor on the distance avoids a division by zero when the camera is at the centre.
    if (mesh->lod) {
      const float distance = std::max(glm::length(center - cv.position), 1e-3f);
      if (radius / distance * cv.projection[1][1] * static_cast<float>(Screen::height()) * 0.5f < kLodPixels)
        drawn = mesh->lod;
    }
    const Surface surface = SurfaceOf(mat);
    const Color color = mat ? mat->color : kDefaultColor;
    // Water is blended whatever its alpha.
    const bool blended = surface == Surface::Water || color.a < 0.999f;
    // Keyed by the mesh really drawn, so near and far copies of one mesh fall into separate
    // batches.
    MeshBatch& batch = scope.Batch(drawn, mat ? mat->mainTexture : nullptr, surface, blended);
    MeshInstance inst;
    inst.model = model;
    inst.color = V(color);
    // Both colours must be set; with only one, the gradient flag stays 0 and both ends are white.
    const bool gradient = mat && mat->HasColor("_TopColor") && mat->HasColor("_BottomColor");
    inst.top = gradient ? V(mat->GetColor("_TopColor")) : glm::vec4(1);
    inst.bottom = gradient ? V(mat->GetColor("_BottomColor")) : glm::vec4(1);
    const Vector2 off = mat ? mat->mainTextureOffset : Vector2(0),
                  sc = mat ? mat->mainTextureScale : Vector2(1);
    inst.uv = {off.x, off.y, sc.x, sc.y};
    // The height range is that of the full mesh even when the coarse one is drawn, so it does not
    // jump as the detail changes.
    inst.params = {gradient ? 1.0f : 0.0f, info.minY, info.maxY, surface == Surface::Unlit ? 1.0f : 0.0f};
    batch.instances.push_back(inst);
    // A blended batch counts as being as far away as its farthest instance.
    if (blended) batch.distance = std::max(batch.distance, glm::length(center - cv.position));
  });
}

namespace {

// A skinned mesh with no figure on its object: drawn as it is.
void ListSkinnedMesh(const SkinnedMeshRenderer& smr, const glm::mat4& model, ViewScope& scope) {
  if (!smr.sharedMesh || smr.sharedMesh->indices.empty()) return;
  const std::shared_ptr<const Mesh> mesh = smr.sharedMesh;
  const MeshBounds::Info& info = scope.bounds.Of(mesh);
  if (!scope.Touches(Vector3(model * glm::vec4(info.center, 1)), info.radius * MaxScale(model))) return;
  const Material* mat = smr.activeMaterial();
  const Color color = mat ? mat->color : Color::white();
  MeshBatch& batch = scope.Batch(mesh, mat ? mat->mainTexture : nullptr, SurfaceOf(mat), false);
  batch.instances.push_back({model,
                             V(color),
                             glm::vec4(1),
                             glm::vec4(1),
                             {mat ? mat->mainTextureOffset.x : 0, mat ? mat->mainTextureOffset.y : 0,
                              mat ? mat->mainTextureScale.x : 1, mat ? mat->mainTextureScale.y : 1},
                             {0, info.minY, info.maxY, 0}});
}

// Joints are in the figure's own space; W takes them to world space, and radii are multiplied by
// the largest scale.
void ListFigure(const SkinnedMeshRenderer& smr, const StickFigure& figure, const glm::mat4& model,
                ViewScope& scope) {
  const StickPose& p = figure.pose();
  const float scale = MaxScale(model);
  auto W = [&](const Vector3& v) { return Vector3(model * glm::vec4(v, 1)); };
  // One sphere around the pelvis, as wide in radius as the figure is tall, stands for the whole
  // figure. Outside the view nothing is listed, the shadow included.
  if (!scope.Touches(W(p.pelvis), figure.height * scale)) return;
  const Material* mat = smr.activeMaterial();
  const Color color = mat ? mat->color : Color::white();
  const glm::vec4 col = V(color);
  const bool seeThrough = color.a < 0.999f;
  ViewList& view = scope.out;
  std::vector<CapsuleInstance>& limbs = seeThrough ? view.blendedFigures : view.figures;
  auto limb = [&](const Vector3& a, const Vector3& b, float r) {
    limbs.push_back({glm::vec4(W(a), r * scale), glm::vec4(W(b), r * scale), col});
  };
  limb(p.pelvis, p.neck, p.torsoRadius);
  limb(p.shoulderL, p.elbowL, p.armRadius);
  limb(p.elbowL, p.handL, p.armRadius);
  limb(p.shoulderR, p.elbowR, p.armRadius);
  limb(p.elbowR, p.handR, p.armRadius);
  limb(p.shoulderL, p.shoulderR, p.armRadius);
  limb(p.hipL, p.kneeL, p.legRadius);
  limb(p.kneeL, p.footL, p.legRadius);
  limb(p.hipR, p.kneeR, p.legRadius);
  limb(p.kneeR, p.footR, p.legRadius);
  limb(p.hipL, p.hipR, p.legRadius);
  // Both ends are the same point, which makes the capsule a sphere.
  limb(p.head, p.head, p.headRadius);
  // Eyes, so the figure's facing reads at a glance.
  const float k = figure.height / 1.8f;
  // The sizes here and in the shadow are for a figure 1.8 tall, and k fits them to the real
  // height: at 0.9, k is 0.5 and each eye sits 0.031 from the middle. The offset turns with the
  // head. The eyes take the body's alpha, and its blended list when it is see-through, so they
  // fade with it.
  for (float side : {-1.0f, 1.0f}) {
    const Vector3 eye = p.head + p.headRotation * (Vector3(0.062f * side, 0.035f, 0.138f) * k);
    (seeThrough ? view.blendedFigures : view.figureDetails)
        .push_back({glm::vec4(W(eye), 0.032f * k * scale), glm::vec4(W(eye), 0.032f * k * scale),
                    glm::vec4(0.1f, 0.1f, 0.16f, color.a)});
  }
  if (smr.castShadows) {
    // Takes the lowest of feet, pelvis and head, so that a figure lying down or upside down still
    // drops its shadow from its lowest part.
    const Vector3 ground =
        W({p.pelvis.x, std::min({p.footL.y, p.footR.y, p.pelvis.y, p.head.y}), p.pelvis.z});
    scope.AddShadow(ground, 0.42f * k * scale, 0.42f * k * scale, 0, 1);
  }
}

}  // namespace

// A StickFigure on the object wins: its pose is drawn and `sharedMesh` is not, even when set.
void BuildSkinnedMeshRenderers(ComponentList<SkinnedMeshRenderer>& renderers, ViewScope& scope) {
  renderers.ForEach([&](SkinnedMeshRenderer& smr) {
    if (!smr.enabled() || !scope.Shows(smr.gameObject())) return;
    const glm::mat4 model = smr.gameObject().transform().localToWorld();
    if (const StickFigure* figure = smr.figure())
      ListFigure(smr, *figure, model, scope);
    else
      ListSkinnedMesh(smr, model, scope);
  });
}

// Turns n points into n - 1 separate segments. Width and colour run from start to end by point
// index, not by length along the line: of 5 points the second is at 0.25, however far it is from
// the first.
void BuildLineRenderers(ComponentList<LineRenderer>& renderers, ViewScope& scope) {
  renderers.ForEach([&](LineRenderer& lr) {
    const GameObject& go = lr.gameObject();
    if (!lr.enabled() || !scope.Shows(go)) return;
    const int n = lr.positionCount();
    // Also keeps n - 1, the divisor below, from being zero.
    if (n < 2) return;
    const glm::mat4 model = lr.useWorldSpace ? glm::mat4(1) : go.transform().localToWorld();
    // The material's colour tints the line's own colours.
    const Material* mat = lr.activeMaterial();
    const Color tint = mat ? mat->color : Color::white();
    auto tinted = [&](glm::vec4 c) { return c * glm::vec4(tint.r, tint.g, tint.b, tint.a); };
    auto mix = [](const Color& a, const Color& b, float t) {
      return glm::vec4(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                       a.a + (b.a - a.a) * t);
    };
    for (int i = 0; i + 1 < n; ++i) {
      const float t0 = static_cast<float>(i) / (n - 1), t1 = static_cast<float>(i + 1) / (n - 1);
      const Vector3 a = Vector3(model * glm::vec4(lr.GetPosition(i), 1));
      const Vector3 b = Vector3(model * glm::vec4(lr.GetPosition(i + 1), 1));
      scope.out.lines.push_back({glm::vec4(a, lr.startWidth + (lr.endWidth - lr.startWidth) * t0),
                                 glm::vec4(b, lr.startWidth + (lr.endWidth - lr.startWidth) * t1),
                                 tinted(mix(lr.startColor, lr.endColor, t0)),
                                 tinted(mix(lr.startColor, lr.endColor, t1))});
    }
  });
}

// Particles are tested against the view one by one, so a system partly in view lists just the
// particles that touch it.
void BuildParticleSystems(ComponentList<ParticleSystem>& systems, ViewScope& scope) {
  systems.ForEach([&](ParticleSystem& ps) {
    if (!ps.enabled() || !scope.Shows(ps.gameObject())) return;
    const bool confetti = ps.material && ps.material->particleShape == ParticleShape::Confetti;
    int index = 0;
    for (const Particle& q : ps.particles()) {
      // Counted before the view test: hue, spin and size come from the index, and would change as
      // other particles left the view if skipped ones were not counted.
      ++index;
      // A lifetime of zero or less counts as over, which makes the alpha zero in both branches.
      const float life = q.lifetime > 0 ? math::Clamp01(q.age / q.lifetime) : 1;
      if (!scope.Touches(q.position, q.size)) continue;
      ParticleInstance pi;
      if (confetti) {
        // Bright paper bits in a hue of their own, turning as they fall.
        const float h = static_cast<float>((index * 37) % 360) / 60.0f;
        // The usual hue to RGB conversion, with h the hue in sixths of the circle and x the
        // channel between full and none. Index 1 gives h = 0.617 and the colour (1, 0.617, 0). As
        // 37 and 360 share no factor, 360 particles in a row get different hues.
        const float x = 1 - std::fabs(std::fmod(h, 2.0f) - 1);
        const glm::vec3 hues[6] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
        // Lifts each channel into 0.25 to 1, so (1, 0.617, 0) becomes about (1, 0.71, 0.25).
        glm::vec3 rgb = hues[static_cast<int>(h) % 6] * 0.75f + 0.25f;
        pi.position = glm::vec4(q.position, q.size * 0.35f);
        pi.color =
            glm::vec4(rgb * glm::vec3(q.color.r, q.color.g, q.color.b), q.color.a * FadeOut(life, 0.8f));
        // Turns at 3 to 7 per unit of age, depending on the index. The 1 marks confetti; puffs
        // have 0 there.
        pi.params = {q.age * (3.0f + static_cast<float>(index % 5)), 1, 0, 0};
      } else {
        // A puff that swells and fades, each a little bigger or smaller than the last.
        const float vary = 0.7f + 0.6f * static_cast<float>((index * 2654435761u) % 1000u) / 1000.0f;
        // `vary` runs from 0.7 to just under 1.3. Its unsigned product wraps without harm and is
        // the same each frame, so a puff keeps its size factor: index 1 leaves 761, or about 1.16.
        // Over its life the puff grows from 0.6 to 1.5 times that size.
        pi.position = glm::vec4(q.position, q.size * vary * (0.6f + 0.9f * life));
        const float fade = (1 - life) * (1 - life);
        // Fades in over the first eighth of its life, so that it does not pop up, while the
        // squared fade takes it out: at half its life a quarter of the alpha is left.
        pi.color = glm::vec4(q.color.r, q.color.g, q.color.b, q.color.a * fade * std::min(1.0f, life * 8));
        pi.params = {static_cast<float>(index) * 1.7f, 0, 0, 0};
      }
      scope.out.particles.push_back(pi);
    }
  });
}

}  // namespace sd

/*
 * Flattens the world into plain instance data, one view for each active camera. Build copies the
 * scene's settings into the environment, orders the cameras and calls BuildView for each one.
 * BuildView empties the view, walks the drawn components once, tests each for its concrete kind
 * and appends to the matching list. A mesh passes through cached bounds, the frustum test and the
 * choice of a coarse version before it joins a batch. The bounds cache belongs to the builder and
 * is shared by the views, while a view's lists are refilled on every build.
 */
#include "engine/render/RenderList.h"

#include <algorithm>

#include "engine/anim/StickFigure.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace sd {

namespace {

glm::vec4 V(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Six planes cut from a combined projection and view matrix, with normals pointing into the
// visible volume. A point is inside when -w <= x <= w, and likewise for y and z, so each plane is
// the matrix's last row plus or minus another row.
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    // glm stores columns first, so a row has to be gathered across the four columns.
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    planes[0] = row(3) + row(0);
    planes[1] = row(3) - row(0);
    planes[2] = row(3) + row(1);
    planes[3] = row(3) - row(1);
    planes[4] = row(3) + row(2);
    planes[5] = row(3) - row(2);
    // Dividing by the normal's length turns the plane equation into a distance in world units,
    // which Touches needs to compare it with a radius.
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
  }
  // Tests a sphere and errs towards keeping it: one just outside a corner can still pass. With a
  // centre 2 units outside a plane, radius 3 passes that plane and radius 1 is rejected.
  bool Touches(const Vector3& c, float r) const {
    for (const auto& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

// The longest of the three transformed axes. Scaling a bounding radius by it keeps the sphere
// around the mesh under uneven scale: a scale of (1, 3, 2) gives 3.
float MaxScale(const glm::mat4& m) {
  return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// No material and unrecognised shader names both end up Lit.
Surface SurfaceOf(const Material* m) {
  if (!m) return Surface::Lit;
  if (m->shader == "unlit") return Surface::Unlit;
  if (m->shader == "water") return Surface::Water;
  return Surface::Lit;
}

// 1 until `from`, then smoothly down to 0 at 1.
float FadeOut(float t, float from) {
  // A smoothstep on the part after `from`, which must be below 1 or the division fails.
  // FadeOut(0.9, 0.8) gives u = 0.5 and returns 0.5.
  const float u = math::Clamp01((t - from) / (1 - from));
  return 1 - u * u * (3 - 2 * u);
}

// The & 31 keeps the shift within the mask's 32 bits: layer 3 tests bit value 8, and layer 32
// wraps round to layer 0.
bool InMask(const GameObject& go, int mask) { return (mask & (1 << (go.layer & 31))) != 0; }

const Color kDefaultColor{0.86f, 0.87f, 0.9f, 1};
// Below this radius on screen, in pixels, a mesh draws its coarse version.
constexpr float kLodPixels = 24;

}  // namespace

const RenderListBuilder::MeshInfo& RenderListBuilder::Info(const std::shared_ptr<const Mesh>& m) {
  auto it = info_.find(m.get());
  // The key is a raw address, which a new mesh can take over once the old one is freed. The weak
  // pointer must still lock to this very mesh, otherwise the entry is measured again.
  if (it != info_.end() && it->second.mesh.lock() == m) return it->second;
  MeshInfo info;
  info.mesh = m;
  const Vector3 lo = m->boundsMin(), hi = m->boundsMax();
  info.minY = lo.y;
  info.maxY = hi.y;
  info.center = (lo + hi) * 0.5f;
  // Half the box's diagonal, so the sphere holds the whole box: a 2 x 2 x 2 box gives about 1.73.
  info.radius = glm::length(hi - lo) * 0.5f;
  return info_[m.get()] = info;
}

// Finds a batch by pointer identity of mesh and texture plus the surface, or appends an empty one.
// `blended` is not compared because the callers keep blended and opaque batches in separate lists.
// The returned reference lasts only until the next batch is added to the same list.
MeshBatch& RenderListBuilder::BatchFor(std::vector<MeshBatch>& list, const std::shared_ptr<const Mesh>& mesh,
                                       const std::shared_ptr<const Texture>& tex, Surface s, bool blended) {
  for (MeshBatch& b : list)
    if (b.mesh == mesh && b.texture == tex && b.surface == s) return b;
  MeshBatch& b = list.emplace_back();
  b.mesh = mesh;
  b.texture = tex;
  b.surface = s;
  b.blended = blended;
  return b;
}

void RenderListBuilder::Build(RenderList& out, const std::vector<Camera*>& all,
                              const std::vector<Component*>& drawn) {
  const RenderSettings& rs = RenderSettings::Current();
  Environment& e = out.environment;
  e.skyTop = rs.skyTopColor;
  e.skyHorizon = rs.skyHorizonColor;
  e.skyBottom = rs.skyBottomColor;
  // A direction too short to normalise falls back to straight down, which avoids dividing by zero
  // and puts the sun overhead.
  const Vector3 sd =
      glm::length(rs.sunDirection) > 1e-5f ? glm::normalize(rs.sunDirection) : Vector3(0, -1, 0);
  e.toSun = -sd;
  e.sun = {rs.sunColor.r * rs.sunIntensity, rs.sunColor.g * rs.sunIntensity, rs.sunColor.b * rs.sunIntensity,
           1};
  e.ambientSky = rs.ambientSkyColor;
  e.ambientGround = rs.ambientGroundColor;
  e.fog = rs.fog;
  e.fogStart = rs.fogStart;
  // Keeps the fog range from being empty or reversed: start 35 with end 20 gives an end of 35.01.
  e.fogEnd = std::max(rs.fogEnd, rs.fogStart + 0.01f);
  e.shadowStrength = rs.shadowStrength;
  e.time = static_cast<float>(Time::time());

  std::vector<Camera*> cameras;
  for (Camera* c : all)
    if (c && c->isActiveAndEnabled()) cameras.push_back(c);
  // The stable sort keeps cameras of equal depth in the order they were given, so their layering
  // doesn't change from frame to frame.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // Views are only ever added, so readers must stop at viewCount; entries past it hold lists from
  // an earlier build.
  if (out.views.size() < cameras.size()) out.views.resize(cameras.size());
  out.viewCount = cameras.size();
  for (size_t i = 0; i < cameras.size(); ++i) BuildView(*cameras[i], drawn, out.views[i]);
}

void RenderListBuilder::BuildView(const Camera& camera, const std::vector<Component*>& drawn,
                                  ViewList& view) {
  // The view may be a reused one, so every list has to be emptied first. Clearing a vector keeps
  // its capacity, which saves allocations on later frames.
  view.opaque.clear();
  view.blended.clear();
  view.figures.clear();
  view.figureDetails.clear();
  view.blendedFigures.clear();
  view.shadows.clear();
  view.particles.clear();
  view.lines.clear();
  CameraView& cv = view.camera;
  cv.view = camera.viewMatrix();
  cv.projection = camera.projectionMatrix();
  cv.position = camera.transform().position();
  cv.clear = camera.clearFlags;
  cv.background = camera.backgroundColor;
  cv.farClip = camera.farClipPlane;
  // With projection times view and no model matrix, the planes are in world space, so everything
  // tested against them must be too.
  const Frustum frustum(cv.projection * cv.view);
  const int mask = camera.cullingMask;

  auto addShadow = [&](const Vector3& bottom, float rx, float rz, float turn, float strength) {
    if (!groundProbe || strength <= 0) return;
    // The probe starts slightly above the bottom so that an object resting exactly on the ground
    // still finds it. Ground more than 40 units below that start gives no shadow.
    auto hit = groundProbe(bottom + Vector3(0, 0.05f, 0), 40);
    if (!hit) return;
    // The raised start can hit ground a little above the bottom; the clamp stops that from giving
    // a negative height.
    const float height = std::max(0.0f, bottom.y - hit->point.y);
    // Fades and spreads as the object rises.
    const float fade = 1 / (1 + height * 0.45f);
    // At height 2 the fade is 1 / 1.9, about 0.53, and the spread is 1.24, so a strength of 0.8
    // ends as an opacity of about 0.42.
    const float spread = 1 + height * 0.12f;
    // The blob is tested on its own, at the place where it lands and with its spread size.
    if (!frustum.Touches(hit->point, std::max(rx, rz) * spread)) return;
    view.shadows.push_back({glm::vec4(hit->point, strength * fade), glm::vec4(hit->normal, 0),
                            glm::vec4(rx * spread, rz * spread, turn, 0)});
  };

  for (Component* c : drawn) {
    GameObject* go = &c->gameObject();
    if (!go->activeInHierarchy() || !InMask(*go, mask)) continue;
    {
      Behaviour* b = c->asBehaviour();
      // Only behaviours have an enabled flag; a component that isn't one passes on its object's
      // active state alone.
      if (b && !b->enabled()) continue;

      if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
        auto* mf = go->GetComponent<MeshFilter>();
        if (!mf || !mf->mesh || mf->mesh->indices.empty()) continue;
        const std::shared_ptr<const Mesh> mesh = mf->mesh;
        const MeshInfo& info = Info(mesh);
        const glm::mat4 model = go->transform().localToWorld();
        const Vector3 center = Vector3(model * glm::vec4(info.center, 1));
        const float radius = info.radius * MaxScale(model);
        const Material* mat = mr->activeMaterial();
        // This comes before the mesh's own frustum test because an object outside the view can
        // still drop a shadow inside it.
        if (mr->castShadows) {
          // Under the object's lowest point, as wide as the object.
          const float rx = std::max(0.2f, glm::length(Vector3(model[0])) * info.radius * 0.8f);
          const float rz = std::max(0.2f, glm::length(Vector3(model[2])) * info.radius * 0.8f);
          // From the centre down by the scaled half height: a y scale of 2 with a local centre at
          // 0.5 and lowest point at 0 puts the bottom 1 unit below.
          const float bottom = center.y - glm::length(Vector3(model[1])) * (info.center.y - info.minY);
          const Vector3 fwd = Vector3(model[2]);
          // The turn is 0 when the object's z axis points along world z, and a quarter turn when
          // it points along world x.
          addShadow({center.x, bottom, center.z}, rx, rz, std::atan2(fwd.x, fwd.z), 0.8f);
        }
        if (!frustum.Touches(center, radius)) continue;
        // Small on screen: the coarse version, when the mesh has one.
        std::shared_ptr<const Mesh> drawn = mesh;
        if (mesh->lod) {
          // The floor avoids a division by zero when the camera sits at the mesh's centre.
          const float distance = std::max(glm::length(center - cv.position), 1e-3f);
          // Projects the radius to pixels. With radius 1, distance 50, a projection factor of 1.73
          // and a screen 1080 high, it comes to about 18.7 and the coarse mesh is used; at
          // distance 30 it is about 31 and the full mesh stays.
          if (radius / distance * cv.projection[1][1] * static_cast<float>(Screen::height()) * 0.5f <
              kLodPixels)
            drawn = mesh->lod;
        }
        const Surface surface = SurfaceOf(mat);
        const Color color = mat ? mat->color : kDefaultColor;
        // Water blends whatever its alpha. The threshold just under 1 lets an alpha that is off by
        // rounding stay opaque.
        const bool blended = surface == Surface::Water || color.a < 0.999f;
        std::shared_ptr<const Texture> tex = mat ? mat->mainTexture : nullptr;
        MeshBatch& batch = BatchFor(blended ? view.blended : view.opaque, drawn, tex, surface, blended);
        MeshInstance inst;
        inst.model = model;
        inst.color = V(color);
        // Both colours must be present; with just one, the instance gets white for both and the
        // gradient switch stays off.
        const bool gradient = mat && mat->HasColor("_TopColor") && mat->HasColor("_BottomColor");
        inst.top = gradient ? V(mat->GetColor("_TopColor")) : glm::vec4(1);
        inst.bottom = gradient ? V(mat->GetColor("_BottomColor")) : glm::vec4(1);
        const Vector2 off = mat ? mat->mainTextureOffset : Vector2(0),
                      sc = mat ? mat->mainTextureScale : Vector2(1);
        inst.uv = {off.x, off.y, sc.x, sc.y};
        // The heights come from the full mesh even when the coarse one is drawn, so the gradient
        // keeps its range when the two swap.
        inst.params = {gradient ? 1.0f : 0.0f, info.minY, info.maxY, surface == Surface::Unlit ? 1.0f : 0.0f};
        batch.instances.push_back(inst);
        // A batch is sorted as a whole, so it carries the distance of its farthest instance.
        if (blended) batch.distance = std::max(batch.distance, glm::length(center - cv.position));
        continue;
      }

      if (auto* smr = dynamic_cast<SkinnedMeshRenderer*>(c)) {
        const Material* mat = smr->activeMaterial();
        const Color color = mat ? mat->color : Color::white();
        auto* figure = go->GetComponent<StickFigure>();
        const glm::mat4 model = go->transform().localToWorld();
        if (!figure) {
          // A plain skinned mesh: drawn as it is.
          if (!smr->sharedMesh || smr->sharedMesh->indices.empty()) continue;
          const std::shared_ptr<const Mesh> mesh = smr->sharedMesh;
          const MeshInfo& info = Info(mesh);
          if (!frustum.Touches(Vector3(model * glm::vec4(info.center, 1)), info.radius * MaxScale(model)))
            continue;
          MeshBatch& batch =
              BatchFor(view.opaque, mesh, mat ? mat->mainTexture : nullptr, SurfaceOf(mat), false);
          batch.instances.push_back({model,
                                     V(color),
                                     glm::vec4(1),
                                     glm::vec4(1),
                                     {mat ? mat->mainTextureOffset.x : 0, mat ? mat->mainTextureOffset.y : 0,
                                      mat ? mat->mainTextureScale.x : 1, mat ? mat->mainTextureScale.y : 1},
                                     {0, info.minY, info.maxY, 0}});
          continue;
        }
        const StickPose& p = figure->pose();
        const float scale = MaxScale(model);
        auto W = [&](const Vector3& v) { return Vector3(model * glm::vec4(v, 1)); };
        const Vector3 pelvis = W(p.pelvis);
        // A sphere around the pelvis with the figure's full height as radius leaves room for
        // outstretched limbs.
        if (!frustum.Touches(pelvis, figure->height * scale)) continue;
        const glm::vec4 col = V(color);
        const bool seeThrough = color.a < 0.999f;
        std::vector<CapsuleInstance>& limbs = seeThrough ? view.blendedFigures : view.figures;
        // Takes end points in the figure's local space. A capsule end has a single radius, so it
        // is scaled by the largest axis.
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
        // Equal end points make the capsule a sphere.
        limb(p.head, p.head, p.headRadius);
        // Eyes, so the figure's facing reads at a glance.
        const float k = figure->height / 1.8f;
        for (float side : {-1.0f, 1.0f}) {
          // The offset is turned by the head's rotation, so the eyes stay on the face, one on each
          // side, as the head moves.
          const Vector3 eye = p.head + p.headRotation * (Vector3(0.062f * side, 0.035f, 0.138f) * k);
          (seeThrough ? view.blendedFigures : view.figureDetails)
              .push_back({glm::vec4(W(eye), 0.032f * k * scale), glm::vec4(W(eye), 0.032f * k * scale),
                          glm::vec4(0.1f, 0.1f, 0.16f, color.a)});
        }
        if (smr->castShadows) {
          // Takes the lowest of feet, pelvis and head, so a figure lying down or upside down is
          // also probed from its lowest part.
          const Vector3 ground =
              W({p.pelvis.x, std::min({p.footL.y, p.footR.y, p.pelvis.y, p.head.y}), p.pelvis.z});
          addShadow(ground, 0.42f * k * scale, 0.42f * k * scale, 0, 1);
        }
        continue;
      }

      if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
        const bool confetti = ps->material && ps->material->shader == "confetti";
        int index = 0;
        for (const Particle& q : ps->particles()) {
          // Counted before the frustum test, so a culled particle doesn't change the hue, size or
          // spin of those after it.
          ++index;
          // A lifetime of zero counts as fully aged, which avoids the division and makes the
          // particle fully transparent.
          const float life = q.lifetime > 0 ? math::Clamp01(q.age / q.lifetime) : 1;
          if (!frustum.Touches(q.position, q.size)) continue;
          ParticleInstance pi;
          if (confetti) {
            // Bright paper bits in a hue of their own, turning as they fall.
            const float h = static_cast<float>((index * 37) % 360) / 60.0f;
            // The standard hue to RGB steps: h picks one of six sectors and x is the channel that
            // ramps within it. Index 1 gives h = 0.617 and x = 0.617, so the hue is (1, 0.617, 0).
            const float x = 1 - std::fabs(std::fmod(h, 2.0f) - 1);
            const glm::vec3 hues[6] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
            // Lifts the channels into 0.25 to 1, so no hue has a black channel: (1, 0.617, 0)
            // becomes about (1, 0.71, 0.25).
            glm::vec3 rgb = hues[static_cast<int>(h) % 6] * 0.75f + 0.25f;
            pi.position = glm::vec4(q.position, q.size * 0.35f);
            pi.color =
                glm::vec4(rgb * glm::vec3(q.color.r, q.color.g, q.color.b), q.color.a * FadeOut(life, 0.8f));
            // The spin rate runs from 3 to 7 radians a second by index, so neighbouring bits don't
            // turn in step.
            pi.params = {q.age * (3.0f + static_cast<float>(index % 5)), 1, 0, 0};
          } else {
            // A puff that swells and fades, each a little bigger or smaller than the last.
            const float vary = 0.7f + 0.6f * static_cast<float>((index * 2654435761u) % 1000u) / 1000.0f;
            // Grows from 0.6 to 1.5 times the varied size over its life. Index 1 gives vary of
            // about 1.16, so size 1 at half life comes to about 1.21.
            pi.position = glm::vec4(q.position, q.size * vary * (0.6f + 0.9f * life));
            const float fade = (1 - life) * (1 - life);
            // The last factor ramps the alpha up over the first eighth of the life, so a puff
            // doesn't pop into view at full strength.
            pi.color =
                glm::vec4(q.color.r, q.color.g, q.color.b, q.color.a * fade * std::min(1.0f, life * 8));
            // A fixed angle for each index, with no age in it, so puffs differ from one another
            // but don't rotate.
            pi.params = {static_cast<float>(index) * 1.7f, 0, 0, 0};
          }
          view.particles.push_back(pi);
        }
        continue;
      }

      if (auto* lr = dynamic_cast<LineRenderer*>(c)) {
        const int n = lr->positionCount();
        // One point makes no segment, and the check also keeps n - 1 from being zero in the
        // divisions below.
        if (n < 2) continue;
        const glm::mat4 model = lr->useWorldSpace ? glm::mat4(1) : go->transform().localToWorld();
        const std::vector<Vector3> pts = lr->positions();
        // The material's colour tints the line's own colours.
        const Material* mat = lr->activeMaterial();
        const Color tint = mat ? mat->color : Color::white();
        auto tinted = [&](glm::vec4 c) { return c * glm::vec4(tint.r, tint.g, tint.b, tint.a); };
        for (int i = 0; i + 1 < n; ++i) {
          // Progress is counted in points, not in length: three points give 0 to 0.5 and then 0.5
          // to 1. One segment's t1 equals the next one's t0, so width and colour meet at the
          // joints.
          const float t0 = static_cast<float>(i) / (n - 1), t1 = static_cast<float>(i + 1) / (n - 1);
          auto mix = [](const Color& a, const Color& b, float t) {
            return glm::vec4(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                             a.a + (b.a - a.a) * t);
          };
          const Vector3 a = Vector3(model * glm::vec4(pts[static_cast<size_t>(i)], 1));
          const Vector3 b = Vector3(model * glm::vec4(pts[static_cast<size_t>(i + 1)], 1));
          view.lines.push_back({glm::vec4(a, lr->startWidth + (lr->endWidth - lr->startWidth) * t0),
                                glm::vec4(b, lr->startWidth + (lr->endWidth - lr->startWidth) * t1),
                                tinted(mix(lr->startColor, lr->endColor, t0)),
                                tinted(mix(lr->startColor, lr->endColor, t1))});
        }
        continue;
      }
    }
  }
  // Blending needs what lies behind to be drawn first, so the farthest batches go to the front.
  // This has to wait until the loop has settled every batch's distance.
  std::sort(view.blended.begin(), view.blended.end(),
            [](const MeshBatch& a, const MeshBatch& b) { return a.distance > b.distance; });
}

}  // namespace sd

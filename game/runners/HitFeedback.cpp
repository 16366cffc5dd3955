/*
 * Answers a hit with a camera shake, a particle puff and a colour flash on the body. Play starts
 * all three and sets flashLeft_; Update counts it down and fades the colour back to the one saved
 * in base_.
 */
#include "game/runners/HitFeedback.h"

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/race/CameraFollow.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(HitFeedback, sd::Behaviour)

void HitFeedback::Register(sd::TypeBuilder<HitFeedback>& t) {
  t.field("body", &HitFeedback::body)
      .field("puff", &HitFeedback::puff)
      .field("flashColor", &HitFeedback::flashColor)
      .field("flashSeconds", &HitFeedback::flashSeconds)
      .field("puffCount", &HitFeedback::puffCount)
      .field("shakeSeconds", &HitFeedback::shakeSeconds)
      .field("shakeAmplitude", &HitFeedback::shakeAmplitude)
      .op("Play", &HitFeedback::Play);
}

void HitFeedback::Play() {
  // Reduced motion drops only the shake; puff and flash still play.
  if (!DataCache::ReduceMotion()) CameraFollow::Shake(shakeSeconds, shakeAmplitude);
  if (puff) {
    puff->gameObject().SetActive(true);
    puff->Emit(puffCount);
  }
  if (body && body->sharedMaterial() && flashSeconds > 0) {
    // Saved only when no flash is running, so a second hit restarts the timer but keeps the first
    // hit's base colour.
    if (flashLeft_ <= 0) base_ = body->sharedMaterial()->color;
    flashLeft_ = flashSeconds;
    body->material()->color = flashColor;
  }
}

void HitFeedback::Update() {
  if (flashLeft_ <= 0 || !body) return;
  flashLeft_ -= sd::Time::deltaTime();
  if (flashLeft_ <= 0 || !body->sharedMaterial()) {
    flashLeft_ = 0;
    body->setSharedMaterial(body->sharedMaterial());  // back to the skin's own material
    return;
  }
  // With flashSeconds 0.2 and 0.05 left, f is 0.25: a quarter flash colour, three quarters base.
  const float f = flashLeft_ / flashSeconds;  // 1 at the hit, fading to the body's colour
  using sd::math::Lerp;
  body->material()->color = {Lerp(base_.r, flashColor.r, f), Lerp(base_.g, flashColor.g, f),
                             Lerp(base_.b, flashColor.b, f), Lerp(base_.a, flashColor.a, f)};
}

/*
 * Feeds a runner's progress bar each frame from the runner's distance to PlatformA, and names the
 * bar's object after the runner.
 */
#include "game/race/SliderScript.h"

#include "engine/ui/Slider.h"

SD_REGISTER_COMPONENT_BASE(SliderScript, sd::Behaviour)

void SliderScript::Register(sd::TypeBuilder<SliderScript>& t) {
  t.field("PlatformA", &SliderScript::PlatformA)
      .field("PlatformB", &SliderScript::PlatformB)
      .field("Player", &SliderScript::Player)
      .field("isPlayer", &SliderScript::isPlayer);
}

void SliderScript::Start() {
  if (!Player) return;
  mainSlider = GetComponent<sd::Slider>();
  gameObject().name = Player->gameObject().name;
  if (!mainSlider) return;
  mainSlider->setMinValue(0);
  mainSlider->setMaxValue(100);
  mainSlider->setWholeNumbers(true);
  mainSlider->setWholeNumbers(false);
}

void SliderScript::Update() {
  if (!Player || !PlatformA || !PlatformB) return;
  // The platforms stand still: their positions are read through the parents' matrices only when
  // something on their way to the root has moved.
  const sd::Vector3 a = platformA_.Of(*PlatformA);
  platformDistance = sd::math::Distance(a, platformB_.Of(*PlatformB));
  // Measured straight from A, not along the course, so it can pass 1 beyond B. A runner 30 units
  // from A with B at 120 gives 0.25, or 25 on the slider's scale of 100. Platforms at the same
  // spot give 0 instead of a division by zero.
  Progress = platformDistance > 0 ? sd::math::Distance(Player->position(), a) / platformDistance : 0;
  if (mainSlider) mainSlider->setValue(Progress * mainSlider->maxValue());
}

float SliderScript::value() const { return mainSlider ? mainSlider->value() : 0; }

#pragma once
// A value between minValue and maxValue, shown by a fill rectangle and a handle, and set by
// pressing or dragging along the slider.
//
// The value is kept within the range (either order of the bounds) and rounded to whole numbers
// when wholeNumbers is on. Changing it (also through a new range or rounding) runs
// onValueChanged with the new value; setting the value it already has runs nothing.
//
// The pointer is measured along the handle's parent rectangle when there is a handle, else the
// fill's parent, else the slider's own rectangle.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace sd {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline std::vector<EnumEntry> sd_enum_entries(SliderDirection*) {
  return {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
}

class Slider : public Selectable, public DragHandler {
  SD_COMPONENT(Slider)

 public:
  float minValue() const { return min_; }
  void setMinValue(float v);
  float maxValue() const { return max_; }
  void setMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void setWholeNumbers(bool on);

  float value() const { return value_; }
  void setValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // 0 at minValue, 1 at maxValue.
  float normalizedValue() const;
  void setNormalizedValue(float n);

  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UIEvent<float> onValueChanged;

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  bool useDragThreshold() const override { return false; }
  void Awake() override { UpdateVisuals(); }

 private:
  float Clean(float v) const;
  void Set(float v, bool notify);
  void SetFromPointer(const Vector2& screen);
  void UpdateVisuals();

  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

}  // namespace sd

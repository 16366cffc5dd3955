#pragma once
// Routes the pointer to the user interface, once a frame after the input sample (install it in
// Phase::BeginFrame).
//
// Hit testing: the canvases are visited in increasing sort order, each in hierarchy order
// (parents before children, earlier siblings before later ones); the last graphic visited whose
// rectangle holds the point is the topmost, the one hit. Only graphics with raycastTarget that
// are enabled on active objects take part; a Mask hides the parts of its children outside its
// own rectangle. A graphic that is hit hides everything under it, whether or not it does
// anything with the press.
//
// From the graphic hit, the press goes to the nearest object upwards (itself first) with a
// PointerHandler (buttons, sliders, input fields), and drags to the nearest one with a
// DragHandler (scroll views, sliders). Press and release on the same object make a click,
// unless a drag that went to another object came in between. A drag starts once the pointer
// has moved dragThreshold pixels from the press.
//
// The race finger: a press belongs to the user interface when the graphic hit leads to an
// interactable selectable or to a drag handler; the game's Input::GetMouseButton* then sees
// neither that press nor its release. Every other press (on empty screen, on a plain image or
// label, on a button that is not interactable) is the race finger.
//
// Scripts click buttons with Click(button) or Click("path/to/button"): like a user's click
// it does nothing and returns false when the button is not interactable, disabled or inactive.
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/PointerEvents.h"

namespace sd {

class Button;
class Canvas;
class Graphic;
class InputField;

class EventSystem : public System {
 public:
  static constexpr std::string_view kName = "event";
  EventSystem();
  ~EventSystem() override;

  float dragThreshold = 10;  // pixels

  // Graphics under a screen point, topmost first.
  std::vector<Graphic*> RaycastAll(const Vector2& screen) const;
  Graphic* Raycast(const Vector2& screen) const;
  // Whether a press there belongs to the user interface (see above).
  bool IsPointerOverInteractable(const Vector2& screen) const;

  bool Click(Button& button);
  // By object name or path; false when there is no such active object with a button.
  bool Click(std::string_view nameOrPath);

  InputField* focusedInputField() const;
  void SetFocus(InputField* field);

  // The press in progress, if any.
  bool pointerDown() const { return down_; }
  const PointerEventData& pointer() const { return data_; }

  void BeginFrame() override;

  // An object with a canvas (called as the canvas wakes): hit tests look for root canvases among
  // these objects alone, not every object in the world.
  void AddCanvasObject(GameObject& go);

 private:
  // Calls fn(Graphic*) for the graphics under `screen`, bottom first.
  template <class Fn>
  void ForEachHit(const Vector2& screen, Fn fn) const;
  void Press(const Vector2& pos);
  void Move(const Vector2& pos);
  void Release(const Vector2& pos);
  static GameObject* PressHandlerFor(Graphic* hit);
  static GameObject* DragHandlerFor(Graphic* hit);

  bool down_ = false;
  PointerEventData data_;
  Ref<InputField> focused_;
  mutable std::vector<Canvas*> roots_;  // kept between hit tests so its room is reused
  // Every object that has had a canvas since this system began, in the world's order (some may
  // have lost it, or be gone).
  mutable std::vector<Ref<GameObject>> canvasObjects_;
};

}  // namespace sd

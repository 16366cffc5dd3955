/*
 * Turns the latest pointer state into press, hold and release flags once per Sample, hiding
 * presses that began on a widget from the game.
 */
#include "engine/core/Input.h"

namespace sd {

void Input::SetPointer(bool down, Vector2 position) {
  s_.pendingDown = down;
  s_.pendingPosition = position;
}

void Input::Sample() {
  const bool was = s_.rawHeld;
  s_.rawHeld = s_.pendingDown;
  s_.rawPressed = s_.rawHeld && !was;
  s_.rawReleased = !s_.rawHeld && was;
  s_.position = s_.pendingPosition;
  if (s_.rawPressed) s_.ownedByUi = s_.hitTest && s_.hitTest(s_.position);
  const bool game = !s_.ownedByUi;
  s_.pressed = game && s_.rawPressed;
  s_.held = game && s_.rawHeld;
  s_.released = game && s_.rawReleased;
  // Cleared last, so the release of a widget press stays hidden too.
  if (s_.rawReleased) s_.ownedByUi = false;
}

void Input::Reset() { s_ = State{}; }

}  // namespace sd

/*
 * Latches the pointer the platform last reported and turns it into per-frame edges, so a press and
 * release between two samples go unseen.
 */
#include "engine/core/Input.h"

namespace sd {

void Input::SetPointer(bool down, Vector2 position) {
  InputState& st = s();
  st.pendingDown = down;
  st.pendingPosition = position;
}

void Input::Sample(InputState& st) {
  const bool was = st.rawHeld;
  st.rawHeld = st.pendingDown;
  st.rawPressed = st.rawHeld && !was;
  st.rawReleased = !st.rawHeld && was;
  st.position = st.pendingPosition;
  if (st.rawPressed) st.ownedByUi = st.hitTest && st.hitTest(st.position);
  const bool game = !st.ownedByUi;
  st.pressed = game && st.rawPressed;
  st.held = game && st.rawHeld;
  st.released = game && st.rawReleased;
  // Cleared last, so the release of a widget's press stays hidden from the game.
  if (st.rawReleased) st.ownedByUi = false;
}

}  // namespace sd

/*
 * Reduces touch, mouse and key events to one pressed-or-released pointer. Whichever source presses
 * first owns the finger until its own release, and presses from the others are dropped meanwhile.
 * Presses and releases wait in a queue that Sample empties by one per call.
 */
#include "apps/web/Finger.h"

namespace sd::web {

namespace {
// More changes than this between two frames are a flood, not a player: only the latest count.
constexpr std::size_t kMaxChanges = 8;
}  // namespace

void Finger::Change(bool down) {
  current_ = {down, position_};
  if (changes_.size() >= kMaxChanges) changes_.pop_front();
  changes_.push_back(current_);
}

void Finger::TouchStart(const std::vector<Touch>& changed) {
  if (source_ != Source::None || changed.empty()) return;
  source_ = Source::Touch;
  touch_ = changed.front().id;
  position_ = changed.front().position;
  Change(true);
}

void Finger::TouchMove(const std::vector<Touch>& changed) {
  if (source_ != Source::Touch) return;
  for (const Touch& t : changed)
    if (t.id == touch_) {
      position_ = t.position;
      // Moves are not queued, so they cannot delay a waiting press or release.
      current_.position = position_;
    }
}

void Finger::TouchEnd(const std::vector<Touch>& changed) {
  if (source_ != Source::Touch) return;
  for (const Touch& t : changed)
    if (t.id == touch_) {
      position_ = t.position;
      source_ = Source::None;
      Change(false);
      return;
    }
}

void Finger::MouseDown(Vector2 position) {
  if (source_ != Source::None) return;
  source_ = Source::Mouse;
  position_ = position;
  Change(true);
}

void Finger::MouseMove(Vector2 position) {
  // Moves count with no button down too, so a key press lands where the mouse last was.
  if (source_ == Source::Touch) return;
  position_ = position;
  current_.position = position;
}

void Finger::MouseUp(Vector2 position) {
  if (source_ != Source::Mouse) return;
  position_ = position;
  source_ = Source::None;
  Change(false);
}

// A repeated key-down changes nothing, as the source is already Key.
void Finger::Key(bool down) {
  if (down && source_ == Source::None) {
    source_ = Source::Key;
    Change(true);
  } else if (!down && source_ == Source::Key) {
    source_ = Source::None;
    Change(false);
  }
}

// A queued press and release come out over two calls; after that the current state repeats.
Finger::State Finger::Sample() {
  if (changes_.empty()) return current_;
  State s = changes_.front();
  changes_.pop_front();
  // A move after the last change is where the finger is now.
  if (changes_.empty() && s.down == current_.down) s.position = current_.position;
  return s;
}

}  // namespace sd::web

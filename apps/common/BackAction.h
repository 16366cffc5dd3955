#pragma once
// What the desktop's Escape key and a lost window focus do in the game, as a phone's back
// button and an app going to the background would.
namespace sd {
class GameObject;
}

namespace stickdash {

// True while a round is under way (counting down or racing) and not paused.
bool RaceRunning();
// Opens the pause panel when a round is under way; false when there is nothing to pause.
bool PauseRace();
// The panel drawn on top of the others (a shown FrameBase other than the home menu), or null.
sd::GameObject* TopPanel();
// Escape: pauses a round under way, else closes the panel on top, if any.
void Back();

}  // namespace stickdash

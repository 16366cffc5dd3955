#pragma once
// The level canvas: the home menu, the in-race HUD and the results screens of one level scene.
#include <vector>

#include "engine/core/Engine.h"

class SliderScript;
namespace sd {
class AudioSource;
}

class canvasmanager : public sd::Behaviour {
  SD_COMPONENT(canvasmanager)

 public:
  static inline sd::Ref<canvasmanager> Instance;

  sd::Ref<sd::GameObject> menuPanel;
  sd::Ref<sd::GameObject> uIPanel;
  sd::Ref<sd::GameObject> winPanel;
  sd::Ref<sd::GameObject> failPanel;
  int levelNo = 0;
  // The standings: the progress bars, leader first.
  std::vector<sd::Ref<SliderScript>> sliders;
  // The progress-bar container (the first child of uIPanel); bar k belongs to participant k.
  sd::Ref<sd::Transform> distanceMeter;
  // The crown, taken from the race manager at the first frame.
  sd::Ref<sd::GameObject> crownPos;

  // The canvas object's own sound, taken at the first frame; the player's respawn switches it off.
  sd::Ref<sd::AudioSource> aS;

  void Awake() override;
  void Start() override;
  // Re-sorts the standings while the race runs and puts the crown over the leader.
  void Update() override;

  // Eliminates the runner last in the standings (the player has just taken a place).
  void EliminatedTextMethod();

  // Opens the win screen, once per scene.
  void ShowWin();
  // Opens the loss screen, once while it is shown.
  void LossUI();
  void ChangeMethod();
  void ExitMethod();

  // Reloads this level; the round statics decide which round it becomes.
  void OnButtonReplay();
  void RetryMethod();
  // Round 1 again, with the countdown at once.
  void Replay();
  // Round 1 again, waiting on the home menu.
  void Restart();
  void MenuRetryMethod();

  int round() const { return round_; }

 private:
  void CollectStandings();
  void SortStandings();
  void PlaceCrown();

  int round_ = 1;
};

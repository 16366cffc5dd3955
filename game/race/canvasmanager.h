#pragma once
// The level canvas: the home menu, the in-race HUD and the results screens of one level scene.
#include "engine/core/Engine.h"

class canvasmanager : public sd::Behaviour {
  SD_COMPONENT(canvasmanager)

 public:
  static inline sd::Ref<canvasmanager> Instance;

  sd::Ref<sd::GameObject> menuPanel;
  sd::Ref<sd::GameObject> uIPanel;
  sd::Ref<sd::GameObject> winPanel;
  sd::Ref<sd::GameObject> failPanel;
  int levelNo = 0;

  void Awake() override;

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
  int round_ = 1;
};

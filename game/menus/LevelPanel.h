#pragma once
// The level grid: one button a level, `unit` buttons to a page container. Built once, on the
// panel's first frame, with the lock state of that moment; every later opening opens the levels
// that have become open since.
#include <vector>

#include "game/menus/FrameBase.h"

class ButtonLevel;

class LevelPanel : public FrameBase {
  SD_COMPONENT(LevelPanel)

 public:
  sd::Ref<ButtonLevel> btnLevel;
  std::vector<sd::Ref<sd::Transform>> LevelTran;
  std::vector<sd::Ref<ButtonLevel>> LevelButtons;
  int totalLevel = 30;
  int unit = 20;

  void Start() override;
  void Show(Action actionHide) override;
  void initLevel();
  void OpenLevel(int level);
  void OpenAll();

  // The level panel the current level reaches: the level canvas's copy, else the persistent root's.
  static LevelPanel* Current();
};

#pragma once
// Under a button of the level grid: the level's best round-2 time and a completion mark, once the
// level has been finished. Brought up to date each time the grid is shown.
#include "engine/core/Engine.h"

namespace sd {
class Text;
}

class LevelBest : public sd::Behaviour {
  SD_COMPONENT(LevelBest)

 public:
  sd::Ref<sd::Text> txtBest;
  sd::Ref<sd::GameObject> mark;

  void Start() override;
  void OnEnable() override;
  void Refresh();
};

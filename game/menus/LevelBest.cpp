/*
 * Fills in the best time and the mark from RecordBook, taking the level from the ButtonLevel on
 * the same object; without that button nothing changes.
 */
#include "game/menus/LevelBest.h"

#include "engine/ui/Text.h"
#include "game/menus/ButtonLevel.h"
#include "game/race/RaceRecord.h"
#include "game/services/RecordBook.h"

SD_REGISTER_COMPONENT_BASE(LevelBest, sd::Behaviour)

void LevelBest::Register(sd::TypeBuilder<LevelBest>& t) {
  t.field("txtBest", &LevelBest::txtBest).field("mark", &LevelBest::mark).op("Refresh", &LevelBest::Refresh);
}

void LevelBest::Start() { Refresh(); }
void LevelBest::OnEnable() { Refresh(); }

void LevelBest::Refresh() {
  const ButtonLevel* button = GetComponent<ButtonLevel>();
  if (!button) return;
  // The button's index counts from 0 and the records from 1: index 4 asks for level 5.
  const auto best = RecordBook::BestTime(button->index + 1, 2);
  if (txtBest) txtBest->text = best ? RaceRecord::TimeText(*best) : std::string();
  if (mark) mark->SetActive(best.has_value());
}

/*
 * Update starts one release routine at a time; the routine disarms the dropper while it waits,
 * then arms it again for the next child.
 */
#include "game/hazards/stoneobs.h"

#include "game/hazards/DropStones.h"

SD_REGISTER_COMPONENT_BASE(stoneobs, sd::Behaviour)

void stoneobs::Register(sd::TypeBuilder<stoneobs>& t) {
  t.field("childNo", &stoneobs::childNo)
      .field("waitTime", &stoneobs::waitTime)
      .op("TurnOnBool", &stoneobs::TurnOnBool)
      .op("SetUp", &stoneobs::SetUp);
}

void stoneobs::Update() {
  if (childNo < transform().childCount() && strt) StartCoroutine(DropStones());
}

void stoneobs::TurnOnBool() { strt = true; }

void stoneobs::SetUp() { strt = false; }

sd::Routine stoneobs::DropStones() {
  strt = false;
  co_await sd::WaitForSeconds(waitTime);
  // Checked again, since children can go away during the wait.
  if (childNo < transform().childCount()) {
    // The leading :: picks the class, which this method's own name hides.
    if (auto* stone = transform().GetChild(childNo)->gameObject().GetComponent<::DropStones>())
      stone->setEnabled(true);
  }
  strt = true;
  ++childNo;
}

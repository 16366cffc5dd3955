#pragma once
// A label that shows the coin balance: on the home menu, the results screens and the shop. It
// follows the balance however it changes (a reward, a purchase, a test control), counting up to a
// higher balance with a coin sound and showing a lower one at once.
#include <cstdint>

#include "engine/core/Engine.h"

namespace sd {
class Text;
}

class CoinLabel : public sd::Behaviour {
  SD_COMPONENT(CoinLabel)

 public:
  // Seconds a rise takes to count up, whatever its size.
  float countSeconds = 0.6f;

  void OnEnable() override;
  void Update() override;

  // The number on show, and whether it is still counting.
  int shown() const { return shown_; }
  bool counting() const { return shown_ != target_; }

  // The balance the last label on show settled at: a label that opens later counts up from it.
  static void ResetStatics();

 private:
  void Follow(bool opening);
  void Write();

  int shown_ = 0, target_ = 0, from_ = 0;
  float elapsed_ = 0, nextTick_ = 0;
  std::uint64_t revision_ = 0;
  bool known_ = false;
  sd::Ref<sd::Text> text_;
  static inline int lastSettled_ = -1;
};

#include "game/menus/CoinLabel.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Reset.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/services/AudioManager.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(CoinLabel, sd::Behaviour)

SD_ON_RESET(CoinLabel, ResetOrder::Game, &CoinLabel::ResetStatics)

namespace {
constexpr float kTickSeconds = 0.09f;
}  // namespace

void CoinLabel::Register(sd::TypeBuilder<CoinLabel>& t) { t.field("countSeconds", &CoinLabel::countSeconds); }

void CoinLabel::ResetStatics() { lastSettled_ = -1; }

void CoinLabel::OnEnable() { Follow(true); }

void CoinLabel::Update() {
  if (sd::PlayerPrefs::revision() != revision_) Follow(false);
  if (shown_ == target_) return;
  // Unscaled: the count runs on while the pause panel holds the race.
  elapsed_ += sd::Time::unscaledDeltaTime();
  const float f = countSeconds > 0 ? std::min(1.0f, elapsed_ / countSeconds) : 1.0f;
  const int next = from_ + static_cast<int>(std::lround(static_cast<double>(target_ - from_) * f));
  if (next != shown_) {
    // A coin sound as the count starts and every kTickSeconds while it runs.
    if (elapsed_ >= nextTick_) {
      nextTick_ = elapsed_ + kTickSeconds;
      if (AudioManager* s = AudioManager::Instance.get()) s->PlayEffect(SoundEffect::coin);
    }
    shown_ = next;
    Write();
  }
  if (shown_ == target_) lastSettled_ = shown_;
}

void CoinLabel::Follow(bool opening) {
  revision_ = sd::PlayerPrefs::revision();
  const int balance = DataCache::NumCoin();
  if (opening && !known_) {
    // A label that opens for the first time starts where the last one on show left off.
    shown_ = lastSettled_ >= 0 && lastSettled_ < balance ? lastSettled_ : balance;
    known_ = true;
  } else if (opening && shown_ > balance) {
    shown_ = balance;
  }
  if (balance == target_ && known_ && !opening) return;
  target_ = balance;
  if (target_ <= shown_) {
    shown_ = target_;  // a purchase shows at once
    lastSettled_ = shown_;
  }
  from_ = shown_;
  elapsed_ = 0;
  nextTick_ = 0;
  Write();
}

void CoinLabel::Write() {
  if (!text_) text_ = GetComponent<sd::Text>();
  if (text_) text_->text = fmt::format("{0} <sprite=0>", shown_);
}

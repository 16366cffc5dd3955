#pragma once
// The player's own record of one round of a level: the finishing time from the start signal to
// taking a place, the ghost recorded along the way (kept when the time is a new best), the time
// and "New best!" on the win screen, and the ghost of the best run raced against.
//
// The ghost is drawn only: a translucent stick figure in the player's colours, with no collider,
// no place in the participants or the standings, and nothing the AI runners' look-ahead can see.
// It appears at the start signal and stands at its last place once its run is over.
#include <optional>

#include "engine/core/CachedComponent.h"
#include "engine/core/Engine.h"
#include "game/race/GhostTrack.h"

namespace sd {
class Animator;
class StickFigure;
class Text;
}  // namespace sd
class playerForce;

class RaceRecord : public sd::Behaviour {
  SD_COMPONENT(RaceRecord)

 public:
  static inline sd::Ref<RaceRecord> Instance;

  // The win screen's time and best lines.
  sd::Ref<sd::Text> txtTime;
  sd::Ref<sd::Text> txtBest;
  // How much of the player's colour the ghost keeps.
  float ghostAlpha = 0.5f;

  struct Result {
    int level = 0, round = 0;
    float time = 0;
    std::optional<float> previous;
    bool best = false;
  };

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The round's result once the player has taken a place.
  const std::optional<Result>& result() const { return result_; }
  // The ghost being raced against (null when there is none: no best yet, or ghosts off).
  sd::GameObject* ghost() const { return ghost_.get(); }
  bool ghostStarted() const { return ghostStarted_; }
  double ghostDuration() const { return replay_ ? replay_->duration() : 0; }
  // Seconds since the start signal (0 before it).
  double clock() const { return clock_; }

  // "1:05.30": minutes, seconds and hundredths.
  static std::string TimeText(double seconds);

 private:
  int level_ = 0, round_ = 1;
  bool started_ = false, finished_ = false, ghostStarted_ = false;
  double clock_ = 0, nextSample_ = 0;
  GhostTrack track_;
  std::optional<GhostTrack> replay_;
  std::optional<Result> result_;
  sd::Ref<sd::GameObject> player_;
  sd::CachedComponent<playerForce> finale_;  // player_'s, looked at every frame
  sd::Ref<sd::GameObject> figure_;           // the player's stick figure, which the ghost copies
  sd::Ref<sd::Animator> animator_;
  sd::Ref<sd::GameObject> ghost_;
  sd::Ref<sd::StickFigure> ghostFigure_;

  void Sample();
  void Finish();
  void MakeGhost();
  void PlaceGhost();
};

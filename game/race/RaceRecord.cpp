/*
 * Times the player's round, records the run and plays the best stored run beside it as a ghost.
 * Awake fixes the level and round under which records are kept, Start finds the runner's figure
 * and decodes the ghost, and Update drives the rest. The clock starts at gamemanager's gameStart,
 * and isWin on the runner's playerForce ends the recording. Recording and playback share that one
 * clock, so both runs are measured from the same start signal.
 */
#include "game/race/RaceRecord.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/StickFigure.h"
#include "engine/core/Reset.h"
#include "engine/core/SceneManager.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTable.h"
#include "game/race/gamemanager.h"
#include "game/runners/playerForce.h"
#include "game/runners/playerScript.h"
#include "game/services/RecordBook.h"

using sd::Log;

SD_REGISTER_COMPONENT_BASE(RaceRecord, sd::Behaviour)

SD_ON_RESET(RaceRecord, ResetOrder::Game, [] { RaceRecord::Instance = nullptr; })

void RaceRecord::Register(sd::TypeBuilder<RaceRecord>& t) {
  t.field("txtTime", &RaceRecord::txtTime)
      .field("txtBest", &RaceRecord::txtBest)
      .field("ghostAlpha", &RaceRecord::ghostAlpha);
}

std::string RaceRecord::TimeText(double seconds) {
  // Rounding to whole hundredths before splitting lets the carry reach the minutes: 59.996 becomes
  // 6000 hundredths and reads "1:00.00", not "0:60.00". Negative times read as zero.
  const long long hundredths = std::llround(std::max(0.0, seconds) * 100);
  return fmt::format("{}:{:02d}.{:02d}", hundredths / 6000, (hundredths / 100) % 60, hundredths % 100);
}

void RaceRecord::Awake() {
  Instance = this;
  level_ = sd::SceneManager::activeBuildIndex();
  round_ = gamemanager::levelRepeat ? 2 : 1;
}

void RaceRecord::OnDestroy() {
  // Another instance may have taken the place since; its pointer must survive this one's end.
  if (Instance.get() == this) Instance = nullptr;
}

void RaceRecord::Start() {
  if (playerScript* p = playerScript::Instacne.get()) {
    player_ = &p->gameObject();
    if (sd::StickFigure* f = player_->GetComponentInChildren<sd::StickFigure>(true)) {
      figure_ = &f->gameObject();
      animator_ = f->animator ? f->animator.get() : f->gameObject().GetComponentInParent<sd::Animator>();
    }
  }
  if (!player_ || !figure_) {
    Log::Warning(
        "RaceRecord on '{}': the level has no player's runner with a stick figure; no times are kept",
        gameObject().path());
    return;
  }
  if (!RecordBook::GhostsOn() || !RecordBook::BestTime(level_, round_)) return;
  const std::string text = RecordBook::Ghost(level_, round_);
  if (text.empty()) return;
  replay_ = GhostTrack::Decode(text);
  if (!replay_ || replay_->size() == 0) {
    Log::Warning("RaceRecord: the stored ghost \"{}\" cannot be read; the round is raced without it",
                 RecordBook::GhostKey(level_, round_));
    // Update calls PlaceGhost only when ghost_ is set, and PlaceGhost reads replay_ unchecked, so
    // MakeGhost may run only once the track has proved readable.
    replay_.reset();
    return;
  }
  MakeGhost();
}

void RaceRecord::MakeGhost() {
  ghost_ = sd::World::Get().CreateObject("Ghost");
  ghost_->SetActive(false);
  ghost_->layer = figure_->layer;
  // The ghost is not put under the runner, so the figure's whole world scale goes into its local
  // scale.
  ghost_->transform().setLocalScale(figure_->transform().lossyScale());
  auto* renderer = ghost_->AddComponent<sd::SkinnedMeshRenderer>();
  renderer->castShadows = false;
  const auto* own = figure_->GetComponent<sd::SkinnedMeshRenderer>();
  const sd::Material* look = own ? own->activeMaterial() : nullptr;
  // A clone, since recolouring the shared material would change the runner too.
  auto material = look ? look->Clone() : std::make_shared<sd::Material>();
  // Paler than the runner and see-through, so it never reads as one more competitor.
  const sd::Color c = material->color;
  // Each channel goes 40% of the way to white: 0.5 becomes 0.7. The clamp keeps the ghost from
  // being wholly invisible or solid.
  material->color = sd::Color{c.r + (1 - c.r) * 0.4f, c.g + (1 - c.g) * 0.4f, c.b + (1 - c.b) * 0.4f,
                              std::clamp(ghostAlpha, 0.05f, 0.95f)};
  renderer->setSharedMaterial(material);
  ghostFigure_ = ghost_->AddComponent<sd::StickFigure>();
  ghostFigure_->cyclesPerSecond = 0;
  if (const auto* f = figure_->GetComponent<sd::StickFigure>()) {
    ghostFigure_->height = f->height;
    ghostFigure_->thickness = f->thickness;
  }
}

void RaceRecord::Update() {
  const gamemanager* gm = gamemanager::Instance.get();
  if (!player_ || !figure_ || !gm) return;
  if (!started_) {
    if (!gm->gameStart) return;
    started_ = true;
    if (ghost_) {
      ghost_->SetActive(true);
      ghostStarted_ = true;
    }
  } else {
    clock_ += sd::Time::deltaTime();
  }
  if (!finished_) {
    // A frame longer than the interval adds several samples of the present pose, so the number of
    // samples keeps up with the clock. The small margin absorbs rounding in the summed times.
    while (clock_ + 1e-9 >= nextSample_) {
      Sample();
      nextSample_ += GhostTrack::kInterval;
    }
    const playerForce* finale = finale_.Get(*player_);
    if (finale && finale->isWin) Finish();
  }
  if (ghost_) PlaceGhost();
}

void RaceRecord::Sample() {
  const sd::Transform& t = figure_->transform();
  const sd::Vector3 forward = t.forward();
  GhostSample s;
  s.position = t.position();
  // Heading in degrees about the vertical: facing +Z gives 0, facing +X gives 90. PlaceGhost turns
  // it back into a rotation about the same axis.
  s.yaw = static_cast<float>(std::atan2(forward.x, forward.z) * 180 / M_PI);
  if (const sd::Animator* a = animator_.get()) {
    s.pose = GhostTrack::PoseIndex(a->currentState());
    s.phase = a->normalizedTime();
  }
  track_.Add(s);
}

void RaceRecord::Finish() {
  // Ends sampling and bars a second finish, while Update keeps the clock running so the ghost can
  // complete its own run.
  finished_ = true;
  Sample();  // where the place was taken
  Result r;
  r.level = level_;
  r.round = round_;
  r.time = static_cast<float>(clock_);
  r.previous = RecordBook::BestTime(level_, round_);
  r.best = r.time > 0 && (!r.previous || r.time < *r.previous);
  // A full track is not encoded: the new best time is stored with an empty string in the ghost's
  // place.
  if (r.best) RecordBook::StoreBest(level_, round_, r.time, track_.full() ? std::string() : track_.Encode());
  if (txtTime) txtTime->text = sd::TrFormat("TIME {}", TimeText(r.time));
  if (txtBest)
    txtBest->text = r.best ? std::string("New best!") : sd::TrFormat("BEST {}", TimeText(*r.previous));
  result_ = r;
}

void RaceRecord::PlaceGhost() {
  const GhostSample s = replay_->At(clock_);
  ghost_->transform().setPosition(s.position);
  ghost_->transform().setRotation(glm::angleAxis(glm::radians(s.yaw), sd::Vector3(0, 1, 0)));
  if (ghostFigure_) {
    ghostFigure_->state = GhostTrack::PoseName(s.pose);
    ghostFigure_->phase = s.phase;
  }
}

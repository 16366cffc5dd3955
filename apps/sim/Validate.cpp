/*
 * Checks scene files for mistakes that would break a race or a menu, without playing them.
 * Validate resets the engine for each scene, builds its objects without waking them, and runs the
 * sound, root and, for levels, LevelCheck tests on the result. The tests write each fault through
 * a Faults object as soon as it is found, and the total decides the exit status. Within LevelCheck
 * the earlier steps find the race manager, the runners and the path that the later steps rely on.
 * What could not be found stays null or empty, and the steps that need it cut themselves short.
 */
#include "apps/sim/Validate.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "apps/common/Boot.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/hazards/materialmanager.h"
#include "game/menus/ButtonLevel.h"
#include "game/menus/DontDestroy.h"
#include "game/menus/LevelPanel.h"
#include "game/menus/LoadingPanel.h"
#include "game/menus/NoticePanel.h"
#include "game/menus/PanelConfirm.h"
#include "game/menus/PausePanel.h"
#include "game/menus/SettingPanel.h"
#include "game/menus/ShopPanel.h"
#include "game/menus/levelloader.h"
#include "game/race/CameraFollow.h"
#include "game/race/SliderScript.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"
#include "game/runners/FinishLine.h"
#include "game/runners/enemyforce.h"
#include "game/runners/enemyscript.h"
#include "game/runners/playerForce.h"
#include "game/runners/playerScript.h"
#include "game/services/AdmobAds.h"
#include "game/services/AudioManager.h"

namespace sd::sim {
namespace {

// The animation parameters the runners' behaviours set.
const char* const kRunnerParameters[] = {"run",   "stay", "crouch", "crawl",     "ladder", "up",    "restart",
                                         "jump",  "die",  "push",   "ladderdie", "swim",   "loose", "climb",
                                         "dance", "Win1", "Win2",   "Win3",      "Win4",   "Win5"};
// An AI runner draws its name from the first nine left in the list and takes it out.
constexpr int kNameDraw = 9;

// Five significant digits keep course fractions readable: 0.123456 prints as 0.12346.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5g", v);
  return buf;
}

// Writes the faults of one scene and counts them. The text goes out at once, so the count is all
// that has to be kept.
class Faults {
 public:
  Faults(std::string scene, std::ostream& out) : scene_(std::move(scene)), out_(out) {}
  // A null object stands for the scene as a whole.
  void At(const GameObject* where, const std::string& what) { At(where ? where->path() : "(scene)", what); }
  void At(const std::string& where, const std::string& what) {
    out_ << scene_ << ": " << where << ": " << what << '\n';
    ++count_;
  }
  int count() const { return count_; }

 private:
  std::string scene_;
  std::ostream& out_;
  int count_ = 0;
};

// One built scene: its objects, not yet in the world (nothing has woken up).
class Scene {
 public:
  // Keeps only a reference, so the built scene must outlive this view and the pointers it hands
  // out.
  explicit Scene(const BuiltScene& b) : b_(b) {}

  // Collects in object order, and takes several components of the type from one object if it has
  // them.
  template <class T>
  std::vector<T*> All() const {
    std::vector<T*> out;
    for (const auto& go : b_.objects)
      for (T* c : go->GetComponents<T>()) out.push_back(c);
    return out;
  }
  // Returns every match instead of the first, so that callers can report duplicates as well as a
  // missing object.
  std::vector<GameObject*> Named(const std::string& name) const {
    std::vector<GameObject*> out;
    for (const auto& go : b_.objects)
      if (go->name == name) out.push_back(go.get());
    return out;
  }
  // The comparison is exact, so a tag in different case does not match.
  std::vector<GameObject*> Tagged(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (const auto& go : b_.objects)
      if (go->tag == tag) out.push_back(go.get());
    return out;
  }

 private:
  const BuiltScene& b_;
};

// The first component that knows the operation decides, and later ones are not asked. argFits is
// written only when the result is true, so callers give it a starting value.
bool AnswersOp(const GameObject& go, const OperationName& op, bool& argFits) {
  for (const auto& c : go.components()) {
    if (const OpInfo* info = c->type().FindOp(op.name)) {
      argFits = ArgFits(*info, op.arg);
      return true;
    }
  }
  return false;
}

// A stretch of the path where no runner may be put back, from its course events or its volumes.
struct Zone {
  std::string what;
  // Fractions of the course, on the same scale as the respawn points they are compared with.
  double from, to;
};

// Checks one level. The steps share gm_, runners_ and path_ and have to run in the order given in
// Run.
class LevelCheck {
 public:
  LevelCheck(const Scene& s, Faults& f) : s_(s), f_(f) {}

  // RaceManager and Participants come first because they fill the fields that Course, Canvas and
  // Finish read.
  void Run() {
    RaceManager();
    Participants();
    Course();
    Canvas();
    Cameras();
    Finish();
    Theme();
  }

 private:
  // Leaves gm_ null unless there is exactly one manager, since with several it would be unclear
  // whose lists to check. The later steps test for null.
  void RaceManager() {
    auto managers = s_.All<gamemanager>();
    if (managers.size() != 1) {
      f_.At("(scene)",
            "has " + std::to_string(managers.size()) + " race managers (gamemanager); a level needs one");
      return;
    }
    gm_ = managers[0];
    const GameObject* at = &gm_->gameObject();
    for (size_t i = 0; i < gm_->getSetGoImageList.size(); ++i)
      if (!gm_->getSetGoImageList[i])
        f_.At(at,
              "gamemanager.getSetGoImageList[" + std::to_string(i) + "] is not set (the countdown's images)");
    if (!gm_->playerPos) f_.At(at, "gamemanager.playerPos is not set");
    if (!gm_->popEffects) f_.At(at, "gamemanager.popEffects is not set (the win effect)");
    if (gm_->transform().childCount() == 0) f_.At(at, "has no child 0, the crown over the leader");
    if (gm_->respawnPos.empty()) f_.At(at, "gamemanager.respawnPos is empty");
    for (size_t i = 0; i < gm_->respawnPos.size(); ++i)
      if (!(gm_->respawnPos[i] >= 0 && gm_->respawnPos[i] <= 1))
        f_.At(at, "gamemanager.respawnPos[" + std::to_string(i) + "] = " + Number(gm_->respawnPos[i]) +
                      " is not a fraction of the course from 0 to 1");
  }

  // Goes through the container's children, where position carries meaning: child 0 is the player's
  // runner and the others are AI runners. Fills runners_ in that order and takes the course path
  // from them.
  void Participants() {
    // The lookup uses exactly this spelling, so an object with a differently spelt name is
    // reported as missing.
    auto found = s_.Named("partcipants");
    if (found.size() != 1) {
      f_.At("(scene)", found.empty()
                           ? "has no object named \"partcipants\""
                           : "has " + std::to_string(found.size()) + " objects named \"partcipants\"");
      return;
    }
    container_ = found[0];
    const int n = container_->transform().childCount();
    if (n < 2) {
      f_.At(container_,
            "holds " + std::to_string(n) + " runners; it needs the player's and at least one AI runner");
      return;
    }
    for (int i = 0; i < n; ++i) {
      GameObject& r = container_->transform().GetChild(i)->gameObject();
      // Added before its own checks, so a faulty runner still keeps its place and the indices go
      // on matching the progress bars.
      runners_.push_back(&r);
      const bool player = i == 0;
      if (player ? !r.CompareTag("Player") : !r.CompareTag("AI"))
        f_.At(&r, std::string("child ") + std::to_string(i) + " of \"partcipants\" must be tagged \"" +
                      (player ? "Player" : "AI") + "\", not \"" + r.tag + "\"");
      if (player && !r.GetComponent<playerScript>()) f_.At(&r, "the player's runner has no playerScript");
      if (!player) {
        const auto* ai = r.GetComponent<enemyscript>();
        if (!ai)
          f_.At(&r, "an AI runner has no enemyscript");
        else if (!ai->rayPos)
          f_.At(&r, "enemyscript.rayPos is not set (where the look-ahead starts)");
      }
      // The casts give both branches the common base type that the conditional expression needs.
      const Behaviour* finale = player ? static_cast<const Behaviour*>(r.GetComponent<playerForce>())
                                       : static_cast<const Behaviour*>(r.GetComponent<enemyforce>());
      if (!finale)
        f_.At(&r,
              std::string("has no ") + (player ? "playerForce" : "enemyforce") + " for the finish stretch");
      else if (finale->enabled())
        f_.At(&r, std::string(player ? "playerForce" : "enemyforce") +
                      " must start disabled (the finish stretch enables it)");
      if (!r.GetComponent<FinishLine>())
        f_.At(&r, "has no FinishLine: the course's end would not hand it over");
      const auto* follower = r.GetComponent<SplineFollower>();
      // The follower is tested first, so a runner without one is reported and its spline is not
      // touched. The first runner with a path sets path_ for the later steps.
      if (!follower || !follower->spline)
        f_.At(&r, "has no spline follower on a course path");
      else if (!path_)
        path_ = follower->spline.get();
      const Animator* anim = r.GetComponentInChildren<Animator>(true);
      if (!anim || !anim->controller()) {
        f_.At(&r, "has no animator with a controller");
      } else {
        // Each missing parameter is a fault of its own, so one pass shows everything the
        // controller lacks. Only names are compared.
        for (const char* p : kRunnerParameters)
          if (std::none_of(anim->controller()->parameters.begin(), anim->controller()->parameters.end(),
                           [p](const AnimatorParameter& a) { return a.name == p; }))
            f_.At(&anim->gameObject(), std::string("the runner's animator has no parameter \"") + p + "\"");
        AnimationEvents(*anim);
      }
    }
    // Each draw takes one name and needs nine to choose from, so the last AI runner must still
    // find nine. With four runners there are three AI runners and the list needs 11 names: the
    // draws see 11, 10 and 9.
    if (gm_ && static_cast<int>(gm_->randomNames.size()) < (n - 1) + kNameDraw - 1)
      f_.At(&gm_->gameObject(), "gamemanager.randomNames holds " + std::to_string(gm_->randomNames.size()) +
                                    " names; " + std::to_string(n - 1) + " AI runners need at least " +
                                    std::to_string(n - 1 + kNameDraw - 1) + " (eight more than the runners)");
  }

  // An event counts as heard when the animator's object or one of its parents has a component with
  // that operation. Animators may sit below the runner's root, so the search climbs upwards.
  void AnimationEvents(const Animator& anim) {
    for (const AnimatorState& state : anim.controller()->states)
      for (const AnimationEvent& e : state.events) {
        bool heard = false;
        for (const GameObject* g = &anim.gameObject(); g && !heard; g = g->parentObject()) {
          bool fits = true;
          heard = AnswersOp(*g, OperationName(e.op), fits);
        }
        if (!heard)
          f_.At(&anim.gameObject(), "animation state \"" + state.name + "\" calls '" + e.op +
                                        "', which nothing on the runner answers");
      }
  }

  // Compares the path's events and the scene's volumes with what the runners can do, then looks
  // for respawn points in stretches where a runner should not be put back. Without a path there is
  // nothing to compare, and the respawn checks also need gm_.
  void Course() {
    if (!path_) return;
    const GameObject* at = &path_->gameObject();
    // Every operation on a course event must reach a runner, with an argument it takes.
    for (const SplineTrigger& t : path_->triggers) {
      for (const OperationName& op : t.operations) {
        // An entry without an operation calls nothing, so it is skipped and not reported as
        // unanswered.
        if (op.empty()) continue;
        bool heard = false, fits = true;
        for (const GameObject* r : runners_) {
          bool f = true;
          if (AnswersOp(*r, op, f)) {
            heard = true;
            // Results are gathered over the runners, so an operation gives at most one fault. One
            // runner that answers is enough, but among those that answer a single misfit makes the
            // argument wrong.
            fits = fits && f;
          }
        }
        const std::string where = "the course event at " + Number(t.percent);
        if (!heard)
          f_.At(at, where + " calls '" + op.name + "', which no runner answers");
        else if (!fits)
          f_.At(at, where + " gives '" + op.name + "' an argument it does not take");
      }
    }
    // Stricter than the events above: here every runner has to answer, since each of them must get
    // into the finish stretch.
    if (path_->endOperation.empty()) {
      f_.At(at, "the path names no end operation: the runners would never reach the finish stretch");
    } else {
      for (const GameObject* r : runners_) {
        bool fits = true;
        if (!AnswersOp(*r, path_->endOperation, fits))
          f_.At(r, "does not answer the path's end operation '" + path_->endOperation.name + "'");
      }
    }
    if (!gm_) return;

    // Hazard volumes name respawn points.
    const int points = static_cast<int>(gm_->respawnPos.size());
    // Objects tagged "enemy" without a collider are not hazard volumes and may have any name.
    for (GameObject* v : s_.Tagged("enemy")) {
      if (!v->GetComponent<Collider>()) continue;
      int number = 0;
      // The whole name has to be a number counted from 1. With three respawn points "3" passes,
      // while "0", "4" and "3b" are refused.
      const auto [end, ec] = std::from_chars(v->name.data(), v->name.data() + v->name.size(), number);
      if (ec != std::errc() || end != v->name.data() + v->name.size() || number < 1 || number > points)
        f_.At(v, "a hazard volume's name must be the number of a respawn point, 1 to " +
                     std::to_string(points) + ", not \"" + v->name + "\"");
    }

    // No respawn point where a runner put back would be stuck in a stretch's state.
    std::vector<Zone> zones;
    // For each kind of stretch, the operations that begin it and those that end it. Crawling has
    // two names on either side.
    const std::pair<const char*, std::pair<std::set<std::string>, std::set<std::string>>> kinds[] = {
        {"a crawl tunnel", {{"CrawlEnter", "CrawlMethodStart"}, {"CrawlExit", "CrawlMethodEnd"}}},
        {"a ladder", {{"LadderStart"}, {"LadderExit"}}},
        {"a jump gap", {{"JumpMethod"}, {"JumpExitMethod"}}},
        {"a crouch zone", {{"CrouchStartMethod"}, {"CrouchEndMethod"}}},
    };
    // Sorts a copy, leaving the path's list as it is. The sort is stable, so events at the same
    // place keep their order, which matters when one stretch ends where the next begins.
    std::vector<SplineTrigger> sorted = path_->triggers;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SplineTrigger& a, const SplineTrigger& b) { return a.percent < b.percent; });
    for (const auto& [what, ops] : kinds) {
      bool open = false;
      double from = 0;
      for (const SplineTrigger& t : sorted)
        for (const OperationName& op : t.operations) {
          // A second start inside an open stretch is ignored, so the stretch begins at the first.
          // CrawlEnter at 0.3, CrawlMethodStart at 0.31 and CrawlExit at 0.4 give one zone from
          // 0.3 to 0.4.
          if (ops.first.count(op.name) && !open) {
            open = true;
            from = t.percent;
          }
          // Closes at the first end; an end with no open stretch changes nothing.
          if (ops.second.count(op.name) && open) {
            zones.push_back({what, from, t.percent});
            open = false;
          }
        }
      // No zone is recorded for an open stretch, as it has no far side; the missing end is the
      // fault.
      if (open) f_.At(at, std::string(what) + " begins at " + Number(from) + " and never ends");
    }
    // Water lies between a "swim" volume and the next "run" volume along the path.
    std::vector<double> swims, runs;
    // Volumes are placed in space, so they are projected onto the path to be comparable with the
    // event positions.
    for (GameObject* v : s_.Tagged("swim")) swims.push_back(path_->Project(v->transform().position()));
    for (GameObject* v : s_.Tagged("run")) runs.push_back(path_->Project(v->transform().position()));
    std::sort(runs.begin(), runs.end());
    for (double from : swims) {
      // Finds the first "run" volume strictly beyond the "swim" volume, which needs the sorted
      // list. Swims at 0.2 and 0.6 with runs at 0.35 and 0.8 give water from 0.2 to 0.35 and from
      // 0.6 to 0.8.
      auto to = std::upper_bound(runs.begin(), runs.end(), from);
      if (to == runs.end())
        f_.At(at, "water begins at " + Number(from) + " (a \"swim\" volume) and no \"run\" volume ends it");
      else
        zones.push_back({"water", from, *to});
    }
    const double length = path_->length();
    // Half a unit of distance turned into a fraction of the course: on a path 200 long it is
    // 0.0025, so a zone from 0.3 to 0.4 also rules out points just above 0.2975 and just below
    // 0.4025. A path without length gets no margin, which avoids dividing by zero.
    const double margin = length > 0 ? 0.5 / length : 0;
    for (int i = 0; i < points; ++i) {
      const double p = gm_->respawnPos[static_cast<size_t>(i)];
      // A point inside overlapping zones is reported for each of them. The message counts points
      // from 1, the way hazard volumes name them.
      for (const Zone& z : zones)
        if (p > z.from - margin && p < z.to + margin)
          f_.At(&gm_->gameObject(), "respawn point " + std::to_string(i + 1) + " (" + Number(p) +
                                        ") lies in " + z.what + " (" + Number(z.from) + " to " +
                                        Number(z.to) + "): a runner hit after it would come back there");
    }
  }

  // Checks the level's canvas and ties its progress bars to the runners by position. It stops
  // early when there is no single canvas or no container for the bars, as the rest would have
  // nothing to look at.
  void Canvas() {
    auto canvases = s_.All<canvasmanager>();
    if (canvases.size() != 1) {
      f_.At("(scene)",
            "has " + std::to_string(canvases.size()) + " level canvases (canvasmanager); a level needs one");
      return;
    }
    const canvasmanager& c = *canvases[0];
    const GameObject* at = &c.gameObject();
    // Pairs each reference's name with whether it is set, so that one loop can report them all.
    const std::pair<const char*, bool> panels[] = {
        {"menuPanel", static_cast<bool>(c.menuPanel)}, {"uIPanel", static_cast<bool>(c.uIPanel)},
        {"winPanel", static_cast<bool>(c.winPanel)},   {"failPanel", static_cast<bool>(c.failPanel)},
        {"btnNext", static_cast<bool>(c.btnNext)},     {"btnHome", static_cast<bool>(c.btnHome)}};
    for (const auto& [name, set] : panels)
      if (!set) f_.At(at, std::string("canvasmanager.") + name + " is not set");
    if (!c.distanceMeter) {
      f_.At(at, "canvasmanager.distanceMeter is not set: the race would have no standings");
      return;
    }
    // Compares the object itself, not its name, because the bar is removed by its place under
    // uIPanel.
    if (c.uIPanel && c.uIPanel->transform().GetChild(0) != c.distanceMeter.get())
      f_.At(&c.distanceMeter->gameObject(),
            "the progress bars' container must be uIPanel's first child (round 2 "
            "removes the eliminated runner's bar there)");
    // Bars and runners are matched by index, so the counts have to agree. The loop below still
    // checks the bars there are when they do not.
    const auto& bars = c.distanceMeter->children();
    if (bars.size() != runners_.size())
      f_.At(&c.distanceMeter->gameObject(), "holds " + std::to_string(bars.size()) + " progress bars for " +
                                                std::to_string(runners_.size()) +
                                                " runners; it needs one each");
    for (size_t k = 0; k < bars.size(); ++k) {
      const GameObject& bar = bars[k]->gameObject();
      const auto* s = bar.GetComponent<SliderScript>();
      if (!s) {
        f_.At(&bar, "a progress bar without a SliderScript");
        continue;
      }
      if (!s->Player)
        f_.At(&bar, "SliderScript.Player is not set: the bar is bound to no runner");
      else if (k < runners_.size() && s->Player.get() != &runners_[k]->transform())
        f_.At(&bar, "bar " + std::to_string(k) + " is bound to '" + s->Player->gameObject().path() +
                        "', not to runner " + std::to_string(k) + " ('" + runners_[k]->path() + "')");
      // Bar 0 belongs to the player, so the flag must be set there and on no other bar.
      if (s->isPlayer != (k == 0))
        f_.At(&bar, std::string("SliderScript.isPlayer must be ") +
                        (k == 0 ? "true on the player's bar" : "false"));
      if (!s->PlatformA || !s->PlatformB)
        f_.At(&bar, "SliderScript.PlatformA and PlatformB must both be set");
      else if (math::Distance(s->PlatformA->position(), s->PlatformB->position()) < 1)
        f_.At(&bar, "SliderScript.PlatformA and PlatformB lie together: the bar would never move");
    }
    // The home menu's play control starts the race.
    bool play = false;
    // Searches the buttons below the menu panel for a stored call that starts the race. One is
    // enough, whichever button has it.
    if (c.menuPanel)
      for (const Button* b : c.menuPanel->GetComponentsInChildren<Button>(true))
        for (const PersistentCall& call : b->onClick.persistentCalls)
          play = play || (call.component == "gamemanager" && call.op == "StartGameMethod");
    if (c.menuPanel && !play)
      f_.At(c.menuPanel.get(), "no button of the home menu calls gamemanager.StartGameMethod");
  }

  // Follows the hand-over from the start camera to the race camera. Each missing link ends the
  // check, since what comes after it cannot be reached.
  void Cameras() {
    std::vector<CameraFollow*> mains;
    for (CameraFollow* cam : s_.All<CameraFollow>())
      if (cam->mainCamera) mains.push_back(cam);
    if (mains.size() != 1) {
      f_.At("(scene)",
            "has " + std::to_string(mains.size()) + " start cameras (CameraFollow.mainCamera); it needs one");
      return;
    }
    const CameraFollow& start = *mains[0];
    const GameObject* at = &start.gameObject();
    const auto tagged = s_.Tagged("MainCamera");
    // Two conditions in one: the start camera carries the tag, and no other object does.
    if (!start.gameObject().CompareTag("MainCamera") || tagged.size() != 1)
      f_.At(
          at,
          "the start camera must be the one object tagged \"MainCamera\" (the countdown hands over from it)");
    if (!start.Player) f_.At(at, "the start camera's CameraFollow.Player is not set");
    // Null both when nextCamera is unset and when its object has no CameraFollow; the two tests
    // below tell these cases apart.
    const CameraFollow* race =
        start.nextCamera ? start.nextCamera->gameObject().GetComponent<CameraFollow>() : nullptr;
    if (!start.nextCamera) {
      f_.At(at, "CameraFollow.nextCamera is not set: the start camera hands over to no race camera");
      return;
    }
    if (!race) {
      f_.At(&start.nextCamera->gameObject(), "the race camera has no CameraFollow");
      return;
    }
    const GameObject* rat = &race->gameObject();
    if (!race->Player) f_.At(rat, "the race camera's CameraFollow.Player is not set");
    if (!race->cameraRotate) f_.At(rat, "CameraFollow.cameraRotate is not set (the win orbit's first pose)");
    if (!race->lastPos) f_.At(rat, "CameraFollow.lastPos is not set (the win orbit's last pose)");
    if (race->gameObject().activeSelf())
      f_.At(rat, "the race camera must start inactive (the start camera hands over)");
  }

  // Checks the end of the course: a podium to climb and a path that leaves in the right direction.
  // The podium is looked for even without a path.
  void Finish() {
    bool podium = false;
    for (GameObject* g : s_.Tagged("climb")) {
      const auto* col = g->GetComponent<Collider>();
      // The tag alone is not enough, as the collider must be a trigger. One such volume satisfies
      // the check.
      podium = podium || (col && col->isTrigger());
    }
    if (!podium) f_.At("(scene)", "has no podium: a trigger volume tagged \"climb\"");
    if (!path_) return;
    Vector3 dir = path_->EvaluateDirection(1);
    // Height is dropped, so a course may end on a slope; only its heading counts.
    dir.y = 0;
    // The length is tested first because normalising a zero vector gives NaN, and its comparison
    // would be false and hide the fault. The dot product of two unit vectors is the cosine of
    // their angle, so up to five degrees to either side pass, a cosine of about 0.9962 or more.
    if (glm::length(dir) < 1e-4f ||
        glm::dot(glm::normalize(dir), math::forward()) < std::cos(math::kDeg2Rad * 5))
      f_.At(&path_->gameObject(),
            "the course must end along world forward: the finish stretch pushes the runners "
            "that way");
  }

  // First checks that the colour texts can be read, then that hazard colours stand out from the
  // track. The second part uses only texts that passed the first test, so hexToColor is not given
  // a malformed one.
  void Theme() {
    // Drops at most one prefix and then wants six or eight hex digits: "#FF8800" and "0xFF8800FF"
    // pass, "#FFF" does not. The string is taken by value because the prefix is cut off it.
    auto hexOk = [](std::string s) {
      if (s.rfind('#', 0) == 0)
        s = s.substr(1);
      else if (s.rfind("0x", 0) == 0)
        s = s.substr(2);
      return (s.size() == 6 || s.size() == 8) && std::all_of(s.begin(), s.end(), [](char ch) {
               // The cast matters: isxdigit is undefined for the negative values a plain char can
               // have with non-ASCII text.
               return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
             });
    };
    for (const materialmanager* m : s_.All<materialmanager>())
      for (size_t i = 0; i < m->materials.size(); ++i) {
        const auto& e = m->materials[i];
        const std::string where = "materialmanager.materials[" + std::to_string(i) + "] (\"" + e.Name + "\")";
        // The colour texts of an entry without a material are still checked.
        if (!e.mat) f_.At(&m->gameObject(), where + " names no material");
        for (const std::string* colour : {&e.MaterialColor, &e.TopColor, &e.BottomColor})
          if (!hexOk(*colour)) f_.At(&m->gameObject(), where + ": \"" + *colour + "\" is not a colour text");
      }
    // Every hazard colour stands out from the track it runs over.
    for (const materialmanager* m : s_.All<materialmanager>()) {
      const materialmanager::Objects* ground = nullptr;
      // The last readable "track_ground" entry of a manager wins if there are several.
      for (const auto& e : m->materials)
        if (e.mat && e.mat->name == "track_ground" && hexOk(e.MaterialColor)) ground = &e;
      // Without a track colour there is nothing to measure against, so this manager's hazards are
      // passed over.
      if (!ground) continue;
      const Color track = materialmanager::hexToColor(ground->MaterialColor);
      for (size_t i = 0; i < m->materials.size(); ++i) {
        const auto& e = m->materials[i];
        // Only the two hazard materials are compared. Unreadable colours were reported above and
        // are skipped here, so they do not count twice.
        if (!e.mat || (e.mat->name != "hazard_main" && e.mat->name != "hazard_accent") ||
            !hexOk(e.MaterialColor))
          continue;
        const float ratio =
            materialmanager::contrastRatio(materialmanager::hexToColor(e.MaterialColor), track);
        // A ratio exactly at the limit passes.
        if (ratio < materialmanager::kHazardContrast)
          f_.At(&m->gameObject(),
                fmt::format(
                    "materialmanager.materials[{}] (\"{}\"): \"{}\" has a contrast of {:.2f}:1 against the "
                    "track's \"{}\"; a hazard colour needs at least {:g}:1",
                    i, e.Name, e.MaterialColor, ratio, ground->MaterialColor,
                    materialmanager::kHazardContrast));
      }
    }
  }

  const Scene& s_;
  Faults& f_;
  // Null unless the scene has exactly one race manager.
  gamemanager* gm_ = nullptr;
  GameObject* container_ = nullptr;
  // In child order, so index 0 is the player's runner.
  std::vector<GameObject*> runners_;
  // Taken from the first runner that follows a path; null if none does.
  SplinePath* path_ = nullptr;
};

// Tests the managers that exist, so a scene without one passes. A manager with several unset
// sources gives a single fault.
void CheckSound(const Scene& s, Faults& f) {
  for (const AudioManager* a : s.All<AudioManager>()) {
    const GameObject* at = &a->gameObject();
    if (!a->audioPlayer || !a->audioBackGround || !a->audioInGame || !a->audioFX)
      f.At(at, "AudioManager needs all four sources: audioPlayer, audioBackGround, audioInGame, audioFX");
  }
}

// Checks the persistent panels, the level grid and the loading bar wherever a scene has them; a
// scene without them passes. levelsInBuild is the number of scenes after the start scene.
void CheckRoot(const Scene& s, Faults& f, int levelsInBuild) {
  for (const DontDestroy* root : s.All<DontDestroy>()) {
    const GameObject* at = &root->gameObject();
    const std::pair<const char*, bool> panels[] = {{"settingPanel", static_cast<bool>(root->settingPanel)},
                                                   {"levelPanel", static_cast<bool>(root->levelPanel)},
                                                   {"shopPanel", static_cast<bool>(root->shopPanel)},
                                                   {"confirmPanel", static_cast<bool>(root->confirmPanel)},
                                                   {"noticePanel", static_cast<bool>(root->noticePanel)},
                                                   {"pausePanel", static_cast<bool>(root->pausePanel)}};
    for (const auto& [name, set] : panels)
      if (!set) f.At(at, std::string("DontDestroy.") + name + " is not set");
  }
  for (const LevelPanel* grid : s.All<LevelPanel>()) {
    const GameObject* at = &grid->gameObject();
    if (!grid->btnLevel) f.At(at, "LevelPanel.btnLevel is not set (the template level button)");
    // Has to come before the page count, which divides by unit; the rest of this grid's checks are
    // skipped.
    if (grid->unit < 1) {
      f.At(at, "LevelPanel.unit must be at least 1, not " + std::to_string(grid->unit));
      continue;
    }
    // Division rounded up, so a partly filled page still counts: 25 levels at 10 a page give (25 +
    // 9) / 10 = 3.
    const int pages = (grid->totalLevel + grid->unit - 1) / grid->unit;
    if (static_cast<int>(grid->LevelTran.size()) < pages)
      f.At(at, "LevelPanel.LevelTran holds " + std::to_string(grid->LevelTran.size()) + " page containers; " +
                   std::to_string(grid->totalLevel) + " levels at " + std::to_string(grid->unit) +
                   " a page need " + std::to_string(pages));
    for (size_t i = 0; i < grid->LevelTran.size(); ++i)
      if (!grid->LevelTran[i]) f.At(at, "LevelPanel.LevelTran[" + std::to_string(i) + "] is not set");
    // Skipped when the build list holds no levels, as there is then no number to compare with.
    if (levelsInBuild > 0 && grid->totalLevel > levelsInBuild)
      f.At(at, "LevelPanel.totalLevel is " + std::to_string(grid->totalLevel) + " but the build list holds " +
                   std::to_string(levelsInBuild) + " levels");
  }
  for (const LoadingPanel* l : s.All<LoadingPanel>())
    if (!l->progess) f.At(&l->gameObject(), "LoadingPanel.progess is not set (the loading bar)");
}

}  // namespace

// Returns 0 without faults, 1 with faults and 2 when the settings or a requested scene cannot be
// used. Faults go to out, while messages and the closing summary go to err, so out holds nothing
// but fault lines.
int Validate(const std::vector<std::string>& wanted, std::ostream& out, std::ostream& err) {
  ResetAll();
  boot::InstallSystems(nullptr);
  std::string error;
  if (!boot::ReadSettings(std::nullopt, error)) {
    err << "stickdash-sim: " << error << '\n';
    ResetAll();
    return 2;
  }
  // A copy, because the engine is reset for each scene below while this list is still in use.
  const std::vector<std::string> build = SceneManager::buildList();
  // Build index 0 is the start scene and not a level, so it is left out of the count.
  const int levelsInBuild = static_cast<int>(build.size()) - 1;
  std::vector<std::pair<int, std::string>> scenes;  // build index (-1 for a file outside it), file
  if (wanted.empty()) {
    for (size_t i = 0; i < build.size(); ++i) scenes.emplace_back(static_cast<int>(i), build[i]);
  } else {
    // All names are resolved before the first scene is checked, so a bad index ends the call
    // before any fault is printed.
    for (const std::string& w : wanted) {
      if (w.empty()) {
        err << "stickdash-sim: --validate: an empty name is neither a build index nor a scene file\n";
        ResetAll();
        return 2;
      }
      int index = -1;
      const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), index);
      // Only a word that is a number to its last character is an index: "3" is one, "3.json" is a
      // file. "-1" parses as well and is refused by the range test.
      if (ec == std::errc() && end == w.data() + w.size()) {
        if (index < 0 || index >= static_cast<int>(build.size())) {
          err << "stickdash-sim: --validate: no scene with build index " << w << '\n';
          ResetAll();
          return 2;
        }
        scenes.emplace_back(index, build[static_cast<size_t>(index)]);
      } else {
        // A file that is in the build list gets its index, so it is judged as it would be by
        // number. Others get -1.
        const auto at = std::find(build.begin(), build.end(), w);
        scenes.emplace_back(at == build.end() ? -1 : static_cast<int>(at - build.begin()), w);
      }
    }
  }

  int faults = 0, faulty = 0;
  for (const auto& [index, file] : scenes) {
    // Each scene from a fresh world, as it would load; built, never woken.
    ResetAll();
    boot::InstallSystems(nullptr);
    // Settings are read again because of the reset. The same read has already succeeded above.
    boot::ReadSettings(std::nullopt, error);
    Faults f(file, out);
    // Declared before the Scene view that refers to it, and released at the end of each pass.
    BuiltScene built = SceneLoader::Build(file);
    // The loader's own messages start with the file's name.
    for (const std::string& e : built.errors)
      f.At("(file)", e.rfind(file + ": ", 0) == 0 ? e.substr(file.size() + 2) : e);
    // The other checks are skipped for a scene with loader errors, because a half-built scene
    // would give faults that merely follow from those.
    if (built.errors.empty()) {
      const Scene s(built);
      CheckSound(s, f);
      CheckRoot(s, f, levelsInBuild);
      // Build index 1 onward are levels; a file outside the build list is one when it has a race.
      const bool level = index > 0 || (index < 0 && !s.All<gamemanager>().empty());
      if (level) LevelCheck(s, f).Run();
    }
    faults += f.count();
    // The comparison adds 1 or 0, so this counts scenes with faults and not the faults themselves.
    faulty += f.count() > 0;
  }
  // Leaves no scene state or installed systems behind for the caller.
  ResetAll();
  err << "stickdash-sim: --validate: " << scenes.size() << " scene" << (scenes.size() == 1 ? "" : "s")
      << " checked, "
      << (faults ? std::to_string(faults) + " fault" + (faults == 1 ? "" : "s") + " in " +
                       std::to_string(faulty) + " scene" + (faulty == 1 ? "" : "s")
                 : std::string("no faults"))
      << '\n';
  // The loader's errors were counted as faults too, so a scene that cannot be built also gives
  // status 1.
  return faults ? 1 : 0;
}

}  // namespace sd::sim

/*
 * Runs the race's screens: standings, the crown on the leader, win and fail panels, coin rewards,
 * ads, pause and shop. Awake must remove the eliminated runner's bar before Start collects the
 * bars into the standings; Update then sorts that list and seats the crown by its head, while
 * EliminatedTextMethod reads it from the tail. Round progress sits in gamemanager's statics, which
 * outlast a scene load: the buttons set them and load a scene, and the next Awake reads them. The
 * persistent root's panels can be missing, so they are tested before use.
 */
#include "game/race/canvasmanager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Reset.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTable.h"
#include "game/menus/DontDestroy.h"
#include "game/menus/LevelPanel.h"
#include "game/menus/NoticePanel.h"
#include "game/menus/PausePanel.h"
#include "game/menus/PosSkin.h"
#include "game/menus/SettingPanel.h"
#include "game/menus/ShopPanel.h"
#include "game/race/SliderScript.h"
#include "game/race/gamemanager.h"
#include "game/runners/enemyforce.h"
#include "game/runners/enemyscript.h"
#include "game/runners/playerScript.h"
#include "game/services/AdmobAds.h"
#include "game/services/AudioManager.h"
#include "game/services/CheckDay.h"
#include "game/services/CoinManager.h"
#include "game/services/DataCache.h"

using sd::Log;

SD_REGISTER_COMPONENT_BASE(canvasmanager, sd::Behaviour)

SD_ON_RESET(canvasmanager, ResetOrder::Game, [] { canvasmanager::Instance = nullptr; })

namespace {
constexpr int kLevelCount = 30;
const char* const kAllLevelsNotice = "Congratulations!\nYou win all level, new level comming soon.";
const char* const kNoMoreRewards = "There are no more rewards today. Come back later!";
std::string CoinText(int coins) { return fmt::format("{0} <sprite=0>", coins); }
}  // namespace

void canvasmanager::Register(sd::TypeBuilder<canvasmanager>& t) {
  t.executionOrder(-90)
      .field("menuPanel", &canvasmanager::menuPanel)
      .field("uIPanel", &canvasmanager::uIPanel)
      .field("winPanel", &canvasmanager::winPanel)
      .field("failPanel", &canvasmanager::failPanel)
      .field("levelText", &canvasmanager::levelText)
      .field("shadowText", &canvasmanager::shadowText)
      .field("eliminatedText", &canvasmanager::eliminatedText)
      .field("eliminatedShadow", &canvasmanager::eliminatedShadow)
      .field("nameText", &canvasmanager::nameText)
      .field("distanceMeter", &canvasmanager::distanceMeter)
      .field("nameChange", &canvasmanager::nameChange)
      .field("txtLevelCur", &canvasmanager::txtLevelCur)
      .field("txtRound", &canvasmanager::txtRound)
      .field("settingPanel", &canvasmanager::settingPanel)
      .field("levelPanel", &canvasmanager::levelPanel)
      .field("shopPanel", &canvasmanager::shopPanel)
      .field("PanelTest", &canvasmanager::PanelTest)
      .field("btnVideoWin", &canvasmanager::btnVideoWin)
      .field("btnVideoLoss", &canvasmanager::btnVideoLoss)
      .field("btnPause", &canvasmanager::btnPause)
      .field("btnHome", &canvasmanager::btnHome)
      .field("btnNext", &canvasmanager::btnNext)
      .field("txtCoinsL", &canvasmanager::txtCoinsL)
      .field("txtCoinsW", &canvasmanager::txtCoinsW)
      .field("txtCoinsWin", &canvasmanager::txtCoinsWin)
      .field("txtNumCoins", &canvasmanager::txtNumCoins)
      .field("txtPlace", &canvasmanager::txtPlace)
      .field("txtWinInfo", &canvasmanager::txtWinInfo)
      .op("DisplayInfo", &canvasmanager::DisplayInfo)
      .op("SetTextCoins", &canvasmanager::SetTextCoins)
      .op("ChangeMethod", &canvasmanager::ChangeMethod)
      .op("ExitMethod", &canvasmanager::ExitMethod)
      .op("EliminatedTextMethod", &canvasmanager::EliminatedTextMethod)
      .op("ShowWin", &canvasmanager::ShowWin)
      .op("LossUI", &canvasmanager::LossUI)
      .op("OnButtonPause", &canvasmanager::OnButtonPause)
      .op("OnButtonNext", &canvasmanager::OnButtonNext)
      .op("NextLevel", &canvasmanager::NextLevel)
      .op("OnButtonReplay", &canvasmanager::OnButtonReplay)
      .op("RetryMethod", &canvasmanager::RetryMethod)
      .op("Replay", &canvasmanager::Replay)
      .op("Restart", &canvasmanager::Restart)
      .op("MenuRetryMethod", &canvasmanager::MenuRetryMethod)
      .op("OnButtonShop", &canvasmanager::OnButtonShop)
      .op("HideAll", &canvasmanager::HideAll)
      .op("exit", &canvasmanager::exit)
      .op("ResetData", &canvasmanager::ResetData)
      .op("OpenAll", &canvasmanager::OpenAll)
      .op("AddCoins", &canvasmanager::AddCoins);
}

// These small helpers skip null, so a field the scene leaves unset costs its text or button and
// nothing else.
void canvasmanager::SetText(sd::Text* t, const std::string& value) {
  if (t) t->text = value;
}
void canvasmanager::SetActive(sd::Button* b, bool on) {
  if (b) b->gameObject().SetActive(on);
}
void canvasmanager::SetActive(sd::GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

std::string canvasmanager::PlaceText(int place, int of) {
  static const char* const ordinals[] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
  // Places outside 1 to 6 have no ordinal and show the bare number: 2 of 6 gives "2nd of 6", while
  // 7 of 8 gives "7 of 8".
  const std::string ordinal = place >= 1 && place <= 6 ? sd::Tr(ordinals[place - 1]) : std::to_string(place);
  return sd::TrFormat("{0} of {1}", ordinal, of);
}

int canvasmanager::LastLevel() {
  // Build index n is level n; index 0 is the start scene.
  const int built = sd::SceneManager::sceneCountInBuildSettings() - 1;
  // With 11 scenes built the last level is 10, and with 40 it is capped at 30. A build holding
  // just the start scene, or none, falls back to 30.
  return built > 0 ? std::min(kLevelCount, built) : kLevelCount;
}

void canvasmanager::Awake() {
  Instance = this;
  // The level number doubles as the scene's build index, which is why the buttons below can pass
  // it straight to LoadScene.
  levelNo = sd::SceneManager::activeBuildIndex();
  SetActive(winPanel, false);
  if (gamemanager::levelRepeat) {
    round = 2;
    SetText(txtRound, "Round 2");
    SetActive(menuPanel, false);
    // The bar of the runner eliminated in round 1 goes before the bars are collected. Index 0 is
    // the player's, which the race manager never removes: its bar stays too.
    sd::Transform* bars = uIPanel ? uIPanel->transform().GetChild(0) : nullptr;
    if (bars && gamemanager::destroyObject != 0)
      if (sd::Transform* bar = bars->GetChild(gamemanager::destroyObject)) {
        // The bars after it move up into the places of the ones before, leaving no gap.
        std::vector<sd::Vector2> places;
        // The places are read while the doomed bar is still there, so its own place is among those
        // handed out again.
        for (sd::Transform* b : bars->children())
          if (auto* r = b->gameObject().GetComponent<sd::RectTransform>())
            places.push_back(r->anchoredPosition);
        // Destroyed at once, because the loop below and CollectStandings in Start both walk the
        // children and must not meet this bar. With bars at places A, B, C, D and the second one
        // removed, the third moves to B, the fourth to C, and D stays empty.
        sd::DestroyImmediate(&bar->gameObject());
        size_t k = 0;
        for (sd::Transform* b : bars->children())
          if (auto* r = b->gameObject().GetComponent<sd::RectTransform>(); r && k < places.size())
            r->anchoredPosition = places[k++];
      }
  } else {
    SetActive(menuPanel, true);
    round = 1;
    SetText(txtRound, "Round 1");
  }
  SetActive(failPanel, false);
  SetActive(PanelTest, false);
  // The persistent root's panels, whatever the scene set.
  const DontDestroy* root = DontDestroy::Instance.get();
  settingPanel = root ? root->settingPanel : nullptr;
  levelPanel = root ? root->levelPanel : nullptr;
  shopPanel = root ? root->shopPanel : nullptr;
  sound = AudioManager::Instance;
  SetText(txtNumCoins, CoinText(DataCache::NumCoin()));
}

void canvasmanager::Start() {
  ads = AdmobAds::Instance;
  dontDestroy = DontDestroy::Instance;
  if (gamemanager* gm = gamemanager::Instance.get()) crownPos = gm->crownPos;
  CollectStandings();
  DisplayInfo();
  aS = GetComponent<sd::AudioSource>();
  Log::Info("{}", sd::BoolText(gamemanager::levelRepeat));
  SetText(txtLevelCur, sd::TrFormat("Level {}", levelNo));
  SetUpVideo();
  if (btnPause)
    btnPause->onClick.AddListener([self = sd::Ref<canvasmanager>(this)] {
      if (self) self->OnButtonPause();
    });
  gameManager = gamemanager::Instance;
}

void canvasmanager::CollectStandings() {
  if (!distanceMeter) {
    Log::Error(
        "{}: canvasmanager.distanceMeter is not set: the race has no standings, no crown and no "
        "elimination (it must be the first child of uIPanel, the progress-bar container)",
        gameObject().path());
    return;
  }
  // A child without a SliderScript still gets an entry, a null one. SortStandings ranks it at -1,
  // below any real bar, and the other readers of the list skip it.
  for (sd::Transform* bar : distanceMeter->children())
    sliders.emplace_back(bar->gameObject().GetComponent<SliderScript>());
}

void canvasmanager::DisplayInfo() {
  const std::string text = sd::TrFormat("Race {}", levelNo);
  SetText(levelText, text);
  SetText(shadowText, text);
}

// Refreshes the labels of the fail and win panels. txtNumCoins is filled in Awake and is not
// touched here, so call this after any change of the total that those panels should show.
void canvasmanager::SetTextCoins() {
  const std::string text = CoinText(DataCache::NumCoin());
  SetText(txtCoinsL, text);
  SetText(txtCoinsW, text);
}

void canvasmanager::SetUpVideo() {
  // The callbacks hold a Ref and test it before use, since a click or an ad's end can come when
  // this manager is gone; a bare this would dangle.
  const sd::Ref<canvasmanager> self(this);
  for (sd::Button* b : {btnVideoLoss.get(), btnVideoWin.get()}) {
    if (!b) continue;
    // Clears what was attached before, so that one click cannot start two videos.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([self, button = sd::Ref<sd::Button>(b)] {
      if (self) self->OnButtonVideo(button.get());
    });
  }
}

void canvasmanager::Update() {
  const gamemanager* gm = gamemanager::Instance.get();
  // Before the start signal the bars keep their order in the scene. The crown is placed
  // regardless, so until then it sits on the runner of the first bar.
  if (gm && gm->gameStart) SortStandings();
  PlaceCrown();
}

void canvasmanager::SortStandings() {
  // Stable: bars with equal values keep the order of the frame before. An insertion sort in
  // place: the order hardly changes from one frame to the next, and nothing is made per frame.
  auto value = [](const sd::Ref<SliderScript>& bar) { return bar ? bar->value() : -1.0f; };
  // Highest value first. With 40, 55, 50 the second bar passes the first, giving 55, 40, 50, then
  // the third passes one place, giving 55, 50, 40. The strict comparison is what keeps equal bars
  // from swapping every frame and the crown from flickering between them.
  for (size_t i = 1; i < sliders.size(); ++i)
    for (size_t j = i; j > 0 && value(sliders[j]) > value(sliders[j - 1]); --j)
      std::swap(sliders[j], sliders[j - 1]);
}

namespace {

// Room between a hat's top and the crown above it.
constexpr float kCrownClearance = 0.1f;
// Meshes whose bounds are kept at once.
constexpr size_t kMeshBoundsRoom = 32;

}  // namespace

const canvasmanager::MeshBounds& canvasmanager::BoundsOf(const std::shared_ptr<sd::Mesh>& mesh) {
  // Neither side ordering before the other means both share one owner, so this is the same mesh.
  // The kept entry holds on to the owner's record without keeping the mesh alive, so a new mesh
  // that lands at an old address is not mistaken for the old one.
  for (const MeshBounds& b : meshBounds_)
    if (!b.mesh.owner_before(mesh) && !mesh.owner_before(b.mesh) && !b.mesh.expired()) return b;
  // Emptying the list at its limit means it never outgrows the room reserved, so adding an entry
  // moves no others. A returned reference still dies when a later call empties the list: use it at
  // once or copy it, as the callers here do.
  if (meshBounds_.size() >= kMeshBoundsRoom) meshBounds_.clear();  // meshes of skins long gone
  meshBounds_.reserve(kMeshBoundsRoom);                            // made once, never grown in a race
  return meshBounds_.emplace_back(MeshBounds{mesh, mesh->boundsMin(), mesh->boundsMax()});
}

// The highest point of what is drawn under this object (a worn hat's parts), or far below when
// nothing is.
float canvasmanager::TopOf(const sd::Transform& t) {
  // A floor low enough to lose against any real height. PlaceCrown takes the larger of this result
  // and its own height, so a runner wearing nothing visible leaves the crown where the anchor puts
  // it.
  float top = -1e9f;
  const sd::GameObject& o = t.gameObject();
  if (o.activeInHierarchy()) {
    const sd::MeshFilter* f = o.GetComponent<sd::MeshFilter>();
    const sd::MeshRenderer* r = o.GetComponent<sd::MeshRenderer>();
    // Parts that are inactive, disabled or without a mesh add no height. What counts is the mesh's
    // box taken into the world, not its vertices, so a tilted hat may measure a little taller than
    // it looks.
    if (f && f->mesh && r && r->enabled()) {
      const MeshBounds& b = BoundsOf(f->mesh);
      sd::Vector3 lo, hi;
      sd::math::BoxThrough(t.localToWorld(), b.lo, b.hi, lo, hi);
      top = std::max(top, hi.y);
    }
  }
  for (int i = 0; i < t.childCount(); ++i) top = std::max(top, TopOf(*t.GetChild(i)));
  return top;
}

void canvasmanager::PlaceCrown() {
  if (sliders.empty() || !crownPos) return;
  const SliderScript* leader = sliders.front().get();
  if (!leader || !leader->Player) return;
  sd::GameObject& runner = leader->Player->gameObject();
  if (!crownRoomMade_) {
    // The crown moves from runner to runner as the lead changes: each has room for it from the start.
    crownRoomMade_ = true;
    for (const auto& bar : sliders)
      if (bar && bar->Player) bar->Player->ReserveChildren(1);
  }
  if (crownRunner_.get() != &runner) {  // a new leader: its parts are looked up afresh
    crownRunner_ = &runner;
    crownPlayer_ = {};
    crownAi_ = {};
  }
  const RunnerBody* body = nullptr;
  // Player and AI runners carry different scripts, each with its own cached lookup. Both are read
  // through RunnerBody, so everything below is the same for either kind.
  if (leader->isPlayer)
    body = crownPlayer_.Get(runner);
  else
    body = crownAi_.Get(runner);
  if (!body) return;
  const sd::Vector3 anchor = body->GetPosCrow();
  crownPos->transform().SetParent(&runner.transform(), true);
  // The usual seat, 1.5 units above the runner's crown anchor; the hat check below can raise it
  // but never lower it.
  sd::Vector3 at = anchor + sd::math::up() * 1.5f;
  // Never through the leader's hat: the crown's lowest point stays above the hat's top.
  float bottom = 0;
  // How far the crown's mesh reaches below its own origin, in world units and usually negative. A
  // lowest point of -0.2 at scale 1.5 gives -0.3; with a hat's top at 2.0 the crown's origin then
  // goes to 2.0 + 0.1 + 0.3 = 2.4 or higher. Only the vertical scale is used, which fits a crown
  // that stands upright.
  if (const sd::MeshFilter* f = crownMesh_.Get(*crownPos); f && f->mesh)
    bottom = BoundsOf(f->mesh).lo.y * crownPos->transform().lossyScale().y;
  if (const PosSkin* anchors = body->skinAnchors(); anchors && anchors->posSkin)
    at.y = std::max(at.y, TopOf(*anchors->posSkin) + kCrownClearance - bottom);
  crownPos->transform().setPosition(at);
  // Hidden while the leader is down and while it crawls under a tunnel's roof.
  if (sd::MeshRenderer* r = crownRenderer_.Get(*crownPos)) r->setEnabled(!body->isHit() && !body->crawl);
}

void canvasmanager::EliminatedTextMethod() {
  // The runner last in the standings; when that is the player's own bar (a course whose
  // straight-line distances put the player last at the podium), the last AI runner instead.
  for (auto it = sliders.rbegin(); it != sliders.rend(); ++it) {
    const SliderScript* bar = it->get();
    if (!bar || !bar->Player || bar->isPlayer) continue;
    sd::GameObject& runner = bar->Player->gameObject();
    // The two scripts are looked up separately, so a runner that has just one of them is still
    // marked by it.
    if (enemyforce* finale = runner.GetComponent<enemyforce>()) finale->looseMethod();
    if (enemyscript* ai = runner.GetComponent<enemyscript>()) ai->loose = true;
    // One runner goes per call. The search starts from the tail, so this relies on the list being
    // sorted highest first.
    return;
  }
}

void canvasmanager::ClickSound() {
  if (AudioManager* s = AudioManager::Instance.get()) s->SoundClickButton();
}

void canvasmanager::ShowNotice(const std::string& text) {
  DontDestroy* root = DontDestroy::Instance.get();
  if (root && root->noticePanel)
    root->noticePanel->ShowNotice(text, nullptr);
  else
    Log::Warning("no notice panel to show \"{}\" (the persistent root is missing)", text);
}

void canvasmanager::ShowWin() {
  gamemanager* gm = gamemanager::Instance.get();
  // The state is tested and set before anything else, so a second call in the same race can
  // neither pay the reward again nor reopen the panel.
  if (!gm || gm->stateGame == GameState::win) return;
  gm->stateGame = GameState::win;
  if (AudioManager* s = AudioManager::Instance.get()) s->SetSoundPlayer(SoundPlayerState::none, false);
  // Winning round 1 of the last level is not the end: round 2 of it still follows, so the next
  // button stays and the home button is hidden.
  const bool lastDone = levelNo >= LastLevel() && round == 2;
  if (lastDone) ShowNotice(kAllLevelsNotice);
  SetActive(btnHome, lastDone);
  SetActive(btnNext, !lastDone);
  AdmobAds* service = ads.get();
  SetActive(btnVideoWin, service && service->checkHasVideo());
  SetActive(winPanel, true);
  // A place not yet recorded, 0 or less, is shown as first.
  const int place = gm->playerPlace > 0 ? gm->playerPlace : 1;
  SetText(txtPlace, PlaceText(place, static_cast<int>(gm->playerList.size())));
  SetText(txtWinInfo,
          round == 2 ? sd::TrFormat("Level {0} complete", levelNo) : std::string("Round 2 is next"));
  SetText(txtCoinsWin, fmt::format("+{0}", CoinManager::CoinBonusWin));
  {
    // The reward and the level completed are stored together.
    sd::PrefsTransaction reward;
    DataCache::AddCoins(CoinManager::CoinBonusWin);
    // The stored level only rises: replaying level 3 with 8 already reached leaves it at 8. Round
    // 1 pays coins but completes nothing.
    if (round == 2 && DataCache::LevelMax() < levelNo) DataCache::LevelMax(levelNo);
  }
  SetTextCoins();
  Log::Info("+ coind when win{}", DataCache::NumCoin());
  if (DontDestroy* root = dontDestroy.get(); root && root->checkRate()) root->ShowRate();
}

void canvasmanager::LossUI() {
  // Further calls while the panel is up do nothing, so they cannot bring back a video button
  // already used and hidden.
  if (failPanel && failPanel->activeSelf()) return;
  SetTextCoins();
  AdmobAds* service = ads.get();
  SetActive(btnVideoLoss, service && service->checkHasVideo());
  SetActive(failPanel, true);
}

void canvasmanager::OnButtonVideo(sd::Button* btnVideo) {
  ClickSound();
  AdmobAds* service = ads.get();
  if (!service) return;
  // The daily limit is tested before the video's availability, so a player who has used it up gets
  // the notice even when no video is ready.
  if (service->CheckLimitVideo()) {
    ShowNotice(kNoMoreRewards);
    return;
  }
  if (!service->checkHasVideo()) return;
  // The reward is paid inside the callback and ahead of the test of self, so coins are not lost if
  // the scene has changed meanwhile. Only the label and the flag need the manager to be alive.
  service->ShowVideoAds([self = sd::Ref<canvasmanager>(this), button = sd::Ref<sd::Button>(btnVideo)] {
    {
      sd::PrefsTransaction reward;
      CheckDay::NumInDay(CheckDay::NumInDay() + 1);
      DataCache::AddCoins(CoinManager::CoinBonusVideo);
    }
    if (button) button->gameObject().SetActive(false);
    if (!self) return;
    // OnButtonNext and OnButtonReplay read this flag and skip the interstitial for a player who
    // has already watched a video here.
    self->isWathVideo = true;
    self->SetTextCoins();
  });
}

void canvasmanager::OnButtonPause() {
  ClickSound();
  DontDestroy* root = DontDestroy::Instance.get();
  if (!root || !root->pausePanel) {
    // Hiding the HUD with no panel to bring it back would leave the player stuck.
    Log::Warning("no pause panel (the persistent root is missing): the race goes on");
    return;
  }
  HideAll();
  // HideAll has switched off the HUD along with the other panels; the callback handed to the pause
  // panel turns only the HUD back on.
  root->pausePanel->Show([self = sd::Ref<canvasmanager>(this)] {
    if (self) SetActive(self->uIPanel.get(), true);
  });
}

void canvasmanager::OnButtonNext() {
  ClickSound();
  AdmobAds* service = ads.get();
  // With an interstitial to show, the level changes from its callback; otherwise it changes at
  // once. Exactly one of the two paths is taken per click.
  if (!isWathVideo && service && service->checkHasInterstitial()) {
    service->ShowInterstitial([self = sd::Ref<canvasmanager>(this)] {
      if (self) self->NextLevel();
    });
  } else {
    NextLevel();
  }
}

void canvasmanager::NextLevel() {
  // Only a killedno of 1 moves on: from level 4 it clears the round's statics and loads level 5.
  // With any other value level 4 is loaded again and levelRepeat stays as it is, so Awake opens
  // round 2 if it is set.
  if (gamemanager::killedno == 1) {
    ++levelNo;
    gamemanager::levelRepeat = false;
    gamemanager::killedno = 0;
  }
  sd::SceneManager::LoadScene(levelNo);
}

void canvasmanager::OnButtonReplay() {
  AdmobAds* service = ads.get();
  if (!isWathVideo && service && service->checkHasInterstitial()) {
    service->ShowInterstitial([self = sd::Ref<canvasmanager>(this)] {
      if (self) self->RetryMethod();
    });
  } else {
    // The same load RetryMethod does after an interstitial. levelNo is unchanged, so the round
    // that opens depends on the statics the caller has set beforehand.
    sd::SceneManager::LoadScene(levelNo);
  }
}

void canvasmanager::RetryMethod() { sd::SceneManager::LoadScene(levelNo); }

void canvasmanager::Replay() {
  // The statics must be cleared before the load, or the next Awake would still find levelRepeat
  // set and open round 2. Replay and Restart differ only in the value they give IsPlayGame.
  gamemanager::levelRepeat = false;
  gamemanager::killedno = 0;
  gamemanager::IsPlayGame = true;
  if (Instance) Instance->OnButtonReplay();
}

void canvasmanager::Restart() {
  gamemanager::levelRepeat = false;
  gamemanager::killedno = 0;
  gamemanager::IsPlayGame = false;
  if (Instance) Instance->OnButtonReplay();
}

void canvasmanager::MenuRetryMethod() {
  sd::SceneManager::LoadScene(levelNo);
  gamemanager::levelRepeat = false;
  gamemanager::killedno = 0;
}

void canvasmanager::OnButtonShop(bool isWin) {
  if (!shopPanel) {
    Log::Warning("no shop panel (the persistent root is missing)");
    return;
  }
  HideAll();
  // With its own object inactive this manager gets no updates while the shop is open. Only the
  // callback below wakes it, and it then shows the win or the fail panel, whichever the shop was
  // opened from.
  gameObject().SetActive(false);
  SetActive(winPanel, false);
  SetActive(failPanel, false);
  shopPanel->Show([self = sd::Ref<canvasmanager>(this), isWin] {
    if (!self) return;
    self->gameObject().SetActive(true);
    SetActive(isWin ? self->winPanel.get() : self->failPanel.get(), true);
  });
}

// Hides without remembering what was showing, so each caller has to arrange the way back itself,
// as the pause and shop buttons do through their callbacks.
void canvasmanager::HideAll() {
  if (shopPanel) shopPanel->gameObject().SetActive(false);
  SetActive(menuPanel, false);
  SetActive(uIPanel, false);
  SetActive(winPanel, false);
  SetActive(failPanel, false);
  if (settingPanel) settingPanel->gameObject().SetActive(false);
  if (levelPanel) levelPanel->gameObject().SetActive(false);
}

void canvasmanager::ChangeMethod() { SetActive(menuPanel, false); }

void canvasmanager::ExitMethod() { SetActive(menuPanel, true); }

void canvasmanager::exit() {
  sd::Application::Quit();
  Log::Info("Quit");
}

// Wipes every stored preference, not just the race's progress. Labels already on screen keep their
// old numbers.
void canvasmanager::ResetData() { sd::PlayerPrefs::DeleteAll(); }

// 100 lies above the highest level LastLevel can give, so ShowWin's test leaves it alone
// afterwards.
void canvasmanager::OpenAll() { DataCache::LevelMax(100); }

// Changes the stored total only; the coin labels follow at the next SetTextCoins.
void canvasmanager::AddCoins() { DataCache::AddCoins(1000); }

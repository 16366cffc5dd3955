#pragma once
// The level canvas: the home menu, the in-race HUD (progress bars, standings, crown, texts) and the
// results screens of one level scene, and the moves they lead to: round 2, the next level, round 1
// again, the shop, the pause panel.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/CachedComponent.h"
#include "engine/core/Engine.h"

class AdmobAds;
class AudioManager;
class DontDestroy;
class LevelPanel;
class SettingPanel;
class ShopPanel;
class SliderScript;
class enemyscript;
class gamemanager;
class playerScript;
namespace sd {
class AudioSource;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Button;
class InputField;
class Text;
}  // namespace sd

class canvasmanager : public sd::Behaviour {
  SD_COMPONENT(canvasmanager)

 public:
  static inline sd::Ref<canvasmanager> Instance;

  sd::Ref<sd::GameObject> menuPanel;
  sd::Ref<sd::GameObject> uIPanel;
  sd::Ref<sd::GameObject> winPanel;
  sd::Ref<sd::GameObject> failPanel;
  int levelNo = 0;
  sd::Ref<sd::Text> levelText;
  sd::Ref<sd::Text> shadowText;
  sd::Ref<sd::Text> eliminatedText, eliminatedShadow, nameText;
  // The standings: the progress bars, leader first.
  std::vector<sd::Ref<SliderScript>> sliders;
  // The progress-bar container (the first child of uIPanel); bar k belongs to participant k.
  sd::Ref<sd::Transform> distanceMeter;
  // The crown, taken from the race manager at the first frame.
  sd::Ref<sd::GameObject> crownPos;
  // The canvas object's own sound, taken at the first frame; the player's respawn switches it off.
  sd::Ref<sd::AudioSource> aS;
  sd::Ref<sd::InputField> nameChange;
  sd::Ref<sd::Text> txtLevelCur;
  sd::Ref<sd::Text> txtRound;

 private:
  std::string changedname;
  int round = 1;
  sd::Ref<AdmobAds> ads;

 public:
  // The persistent root's panels, taken when the canvas is created.
  sd::Ref<SettingPanel> settingPanel;
  sd::Ref<LevelPanel> levelPanel;
  sd::Ref<ShopPanel> shopPanel;
  sd::Ref<sd::GameObject> PanelTest;
  sd::Ref<sd::Button> btnVideoWin;
  sd::Ref<sd::Button> btnVideoLoss;
  sd::Ref<sd::Button> btnPause;
  sd::Ref<sd::Button> btnHome;
  sd::Ref<sd::Button> btnNext;

 private:
  sd::Ref<sd::Text> txtCoinsL;
  sd::Ref<sd::Text> txtCoinsW;
  sd::Ref<sd::Text> txtCoinsWin;
  sd::Ref<sd::Text> txtNumCoins;
  // The win screen's place ("2nd of 4") and what comes next ("Round 2 is next", "Level 3 complete").
  sd::Ref<sd::Text> txtPlace;
  sd::Ref<sd::Text> txtWinInfo;
  bool isWathVideo = false;
  sd::Ref<AudioManager> sound;
  sd::Ref<DontDestroy> dontDestroy;
  sd::Ref<gamemanager> gameManager;

 public:
  void Awake() override;
  void Start() override;
  // Re-sorts the standings while the race runs and puts the crown over the leader.
  void Update() override;

  void DisplayInfo();
  void SetTextCoins();
  void SetUpVideo();
  void ChangeMethod();
  void ExitMethod();
  // Eliminates the runner last in the standings (the player has just taken a place).
  void EliminatedTextMethod();

  // Opens the win screen, once per scene.
  void ShowWin();
  // Opens the loss screen, once while it is shown.
  void LossUI();
  // A rewarded video for coins, from the results screen's video button `btnVideo`.
  void OnButtonVideo(sd::Button* btnVideo);
  void OnButtonPause();
  void OnButtonNext();
  // Round 2 after a round-1 win, otherwise the next level's round 1.
  void NextLevel();
  // Reloads this level; the round statics decide which round it becomes.
  void OnButtonReplay();
  void RetryMethod();
  // Round 1 again, with the countdown at once.
  void Replay();
  // Round 1 again, waiting on the home menu.
  void Restart();
  void MenuRetryMethod();
  void OnButtonShop(bool isWin);
  // Hides the in-level panels and the persistent ones a level opens.
  void HideAll();
  void exit();
  // Test panel actions.
  void ResetData();
  void OpenAll();
  void AddCoins();

  int currentRound() const { return round; }
  // Whether a rewarded video was watched on this scene's results screens.
  bool watchedVideo() const { return isWathVideo; }
  // The highest level the build holds (at most 30): its round-2 win completes the game.
  static int LastLevel();
  // "1st", "2nd", ... as the table shows them; the number itself past the table's ordinals.
  static std::string PlaceText(int place, int of);

 private:
  void CollectStandings();
  void SortStandings();
  void PlaceCrown();
  void ShowNotice(const std::string& text);
  void ClickSound();
  static void SetText(sd::Text* t, const std::string& value);
  static void SetActive(sd::Button* b, bool on);
  static void SetActive(sd::GameObject* g, bool on);

  // The leader the crown was placed on, and its parts, asked for every frame.
  sd::Ref<sd::GameObject> crownRunner_;
  bool crownRoomMade_ = false;  // every runner has room for the crown among its children
  sd::CachedComponent<playerScript> crownPlayer_;
  sd::CachedComponent<enemyscript> crownAi_;
  sd::CachedComponent<sd::MeshFilter> crownMesh_;
  sd::CachedComponent<sd::MeshRenderer> crownRenderer_;
  // The bounds of the crown's and hats' meshes, worked out once each (meshes do not change).
  struct MeshBounds {
    std::weak_ptr<const sd::Mesh> mesh;
    sd::Vector3 lo{0}, hi{0};
  };
  std::vector<MeshBounds> meshBounds_;
  const MeshBounds& BoundsOf(const std::shared_ptr<sd::Mesh>& mesh);
  float TopOf(const sd::Transform& t);
};

#pragma once
// The race manager of a level scene: the shared state of one round, the round bookkeeping that
// carries the two rounds of a level across the scene reload, and the start countdown.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/race/GameState.h"

namespace sd {
class AudioSource;
}

class gamemanager : public sd::Behaviour {
  SD_COMPONENT(gamemanager)

 public:
  static inline sd::Ref<gamemanager> Instance;

  std::vector<double> respawnPos;
  bool dontmove = false;
  bool rotate = false;
  bool gameStart = false;
  sd::Ref<sd::GameObject> popEffects;
  sd::Ref<sd::Transform> playerPos;
  int winPos = 0;
  // The place the player took in this round (1 first), 0 before it has one.
  int playerPlace = 0;
  static inline bool levelRepeat = false;
  std::array<sd::Ref<sd::GameObject>, 3> getSetGoImageList{};
  std::vector<sd::Ref<sd::Transform>> playerList;
  sd::Ref<sd::Transform> Particpants;
  static inline int destroyObject = 0;
  static inline int killedno = 0;
  std::vector<std::string> randomNames;
  sd::Ref<sd::AudioSource> aS;
  sd::Ref<sd::GameObject> crownPos;
  sd::Ref<sd::Transform> PlatformA, PlatformB, Player, E1, E2;
  // The display names the AI runners drew in round 1, by their object names in the scene file:
  // round 2 gives each runner that remains the name it raced under.
  static inline std::map<std::string, std::string> roundOneNames;
  static inline bool IsFirstWin = false;
  static inline bool IsPlayGame = false;
  GameState stateGame = GameState::non;

  void Awake() override;
  void Start() override;

  void StartGameMethod();
  void Winmethod();
  void reduceSize();

  // Places left in this round: playerList count − 1 − winPos.
  int placesLeft() const { return static_cast<int>(playerList.size()) - 1 - winPos; }

  // The round statics as at application start (tests and tools).
  static void ResetStatics();

 private:
  sd::Routine Countdown();
  void SetMainCameraMove();
  void ShowImage(int index, bool on);
};

#pragma once
// The player's runner: the finger moves it along the course; stretches of the course change how.
#include <string>

#include "engine/core/Engine.h"
#include "game/services/SoundPlayerState.h"

namespace sd {
class Animator;
class Rigidbody;
class SkinnedMeshRenderer;
class SplineFollower;
}  // namespace sd
class DontDestroy;
class gamemanager;
class PosSkin;

class playerScript : public sd::Behaviour {
  SD_COMPONENT(playerScript)

 public:
  static inline sd::Ref<playerScript> Instacne;

  bool dontMove = false;
  sd::Ref<sd::GameObject> smokeEffect;
  bool endgame = false;
  bool swim = false;
  bool crouch = false;
  bool jump = false;
  bool crawl = false;
  bool ladder = false;
  float orgOffset = 6.02f;
  float changeOffset = 5.12f;
  sd::Ref<sd::Transform> skinTrans;
  sd::Ref<sd::Transform> skinComboTrans;
  SoundPlayerState stateSound = SoundPlayerState::none;

  // World position of the crown anchor.
  sd::Vector3 GetPosCrow() const;

 private:
  sd::Ref<sd::SplineFollower> splineFollower;
  sd::Ref<sd::Animator> playerAnim;
  bool pushBack = false;
  sd::Ref<sd::Rigidbody> rb;
  double respawnCount = 0;
  std::string countname;
  bool hit = false;
  sd::Ref<sd::SkinnedMeshRenderer> model;
  sd::Ref<DontDestroy> donDestroy;
  sd::Ref<gamemanager> gameManager;
  sd::Ref<PosSkin> posSkinControl;
};

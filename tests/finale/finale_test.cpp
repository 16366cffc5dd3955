// The finish stretch: the hand-over from the course, the push along world forward, the podium
// arrivals, the elimination through the HUD, and the standings with the crown.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/race/OccluderFade.h"
#include "game/race/SliderScript.h"
#include "game/runners/FinishLine.h"
#include "game/runners/playerScript.h"
#include "tests/finale/RaceFixture.h"

namespace {

using race_fixture::kPodiumZ;
using race_fixture::RaceTest;

class FinaleTest : public RaceTest {
 protected:
  static FinishLine& Finish(int index) { return *Runner(index).GetComponent<FinishLine>(); }
  static bool Active(const char* path) { return sd::World::Get().Find(path, true)->activeInHierarchy(); }
  // Frames until `done` holds, at most `seconds` of real time.
  template <class F>
  static bool Until(F done, double seconds = 10) {
    for (int i = 0; i < seconds * 60 && !done(); ++i) Frames(1);
    return done();
  }
};

TEST_F(FinaleTest, TheEndOfTheCourseHandsTheAiOverToPhysicsAlongWorldForward) {
  Load({1});
  Frames(1);
  gm().gameStart = true;
  ASSERT_TRUE(Until([] { return Finish(1).entered(); }));
  EXPECT_NEAR(Z(1), race_fixture::kCourseEnd, 1e-3);
  EXPECT_FALSE(Follower(1).enabled());
  EXPECT_FALSE(Ai(1).enabled());
  EXPECT_TRUE(AiForce(1).enabled());
  EXPECT_FALSE(BodyCollider(1).isTrigger());
  EXPECT_TRUE(Body(1).isKinematic());  // until the finale's first frame

  Frames(1);
  EXPECT_FALSE(Body(1).isKinematic());
  EXPECT_FALSE(gm().crownPos->activeSelf());
  EXPECT_TRUE(Anim(1).GetBool("run"));
  EXPECT_TRUE(DustShown(1));

  // A brisk, steady run straight along the floor of the stretch.
  Seconds(0.3);
  const sd::Vector3 from = Runner(1).transform().position();
  Seconds(0.5);
  const sd::Vector3 to = Runner(1).transform().position();
  EXPECT_GT((to.z - from.z) / 0.5, 6);
  EXPECT_LT((to.z - from.z) / 0.5, 9);
  EXPECT_NEAR(to.x, from.x, 0.01);
  EXPECT_NEAR(to.y, 0, 0.05);
  // The follower stays switched off whatever asks it to follow.
  const double percent = Follower(1).clampedPercent();
  Follower(1).SetFollow(true);
  Frames(5);
  EXPECT_DOUBLE_EQ(Follower(1).clampedPercent(), percent);
}

TEST_F(FinaleTest, ThePlayerRunsOnlyWhileTheFingerIsHeldAndStopsDeadWhenItLifts) {
  Load({1});
  Frames(1);
  Finish(0).EnterFinishStretch();
  EXPECT_TRUE(PlayerForce().enabled());
  EXPECT_TRUE(Runner(0).GetComponent<playerScript>()->enabled());
  Frames(1);
  ASSERT_FALSE(Body(0).isKinematic());

  // Frames of one physics step each, so every press and release meets a step.
  const double dt = 0.02;
  Frames(10, dt);
  EXPECT_NEAR(Z(0), 0, 0.01);
  sd::Input::SetPointerDown(true);
  Frames(1, dt);
  EXPECT_TRUE(Anim(0).GetBool("run"));
  Frames(15, dt);
  const double z0 = Z(0);
  Frames(25, dt);
  EXPECT_GT((Z(0) - z0) / 0.5, 6);
  EXPECT_LT((Z(0) - z0) / 0.5, 9);
  EXPECT_TRUE(DustShown(0));
  sd::Input::SetPointerDown(false);
  Frames(1, dt);
  EXPECT_LT(glm::length(Body(0).velocity()), 0.05f);
  EXPECT_FALSE(Anim(0).GetBool("run"));
  EXPECT_FALSE(DustShown(0));
  const double z = Z(0);
  Frames(10, dt);
  EXPECT_NEAR(Z(0), z, 0.01);

  // A kinematic body: a press only sets the running pose.
  Body(0).setIsKinematic(true);
  Anim(0).SetBool("run", false);
  sd::Input::SetPointerDown(true);
  Frames(20, dt);
  EXPECT_TRUE(Anim(0).GetBool("run"));
  EXPECT_NEAR(Z(0), z, 1e-6);
  sd::Input::SetPointerDown(false);
  Frames(1, dt);
  EXPECT_TRUE(Anim(0).GetBool("run"));
}

TEST_F(FinaleTest, AnAiTakingAPlaceHopsOnDancesAndCountsOnlyOnce) {
  Load({2});
  Frames(1);
  sd::LogCapture log;
  Finish(2).EnterFinishStretch();
  ASSERT_TRUE(Until([] { return gm().winPos == 1; }));
  const std::string name = Runner(2).name;
  EXPECT_TRUE(log.contains(name + "got1"));
  EXPECT_EQ(Runner(2).tag, "Untagged");
  EXPECT_TRUE(AiForce(2).stopped());
  EXPECT_TRUE(Anim(2).GetBool("climb"));
  EXPECT_FALSE(DustShown(2));
  EXPECT_TRUE(BodyCollider(2).isTrigger());
  const double arrivedAt = sd::Time::time();
  float top = 0;
  while (sd::Time::time() - arrivedAt < 1.75) {
    Frames(1);
    top = std::max(top, Runner(2).transform().position().y);
  }
  EXPECT_GT(top, 0.3f);  // a hop onto the podium
  EXPECT_TRUE(BodyCollider(2).isTrigger());
  Seconds(0.1);
  EXPECT_FALSE(BodyCollider(2).isTrigger());
  // The hop comes down where it took off, not through the floor.
  EXPECT_NEAR(Runner(2).transform().position().y, 0, 0.15);
  EXPECT_FALSE(Anim(2).GetBool("dance"));
  Seconds(1.3);
  EXPECT_TRUE(Anim(2).GetBool("dance"));
  EXPECT_TRUE(Anim(2).GetBool("Win1"));

  // Back out of the podium and in again: nothing more.
  Runner(2).transform().setPosition({3, 0, kPodiumZ - 5});
  Frames(3);
  Runner(2).transform().setPosition({3, 0, kPodiumZ});
  Frames(3);
  EXPECT_EQ(gm().winPos, 1);
  EXPECT_EQ(gm().playerList.size(), 3u);
}

TEST_F(FinaleTest, AnAiArrivingWhenEveryPlaceIsTakenLosesAndLeavesTheList) {
  Load({2});
  Frames(1);
  gm().winPos = 2;  // both places gone
  Finish(2).EnterFinishStretch();
  sd::LogCapture log;
  ASSERT_TRUE(Until([] { return AiForce(2).stopped(); }));
  EXPECT_EQ(gm().winPos, 2);
  EXPECT_EQ(Runner(2).tag, "AI");
  EXPECT_TRUE(Anim(2).GetBool("loose"));
  EXPECT_FALSE(Anim(2).GetBool("climb"));
  EXPECT_FALSE(BodyCollider(2).isTrigger());
  EXPECT_EQ(gamemanager::destroyObject, 2);
  EXPECT_TRUE(log.contains("2"));
  ASSERT_EQ(gm().playerList.size(), 2u);
  EXPECT_EQ(gm().playerList[1].get(), &Runner(1).transform());
  const double z = Z(2);
  Frames(30);
  EXPECT_NEAR(Z(2), z, 0.05);  // no longer pushed
}

TEST_F(FinaleTest, ThePlayerTakingAPlaceEliminatesTheLastRankedAiAndWins) {
  Load({3});
  DontDestroy::Instance->skinCurrent = {SkinInfo{1, "hat1", nullptr, BuyType::byCoins, SkinType::hat},
                                        SkinInfo{2, "dance3", nullptr, BuyType::byCoins, SkinType::dance}};
  Frames(1);
  gm().gameStart = true;
  // A hazard in the lane of participant 2 keeps it near the start: it is last.
  Box("Wall", "enemy", {3.0f, 1.5f, 3});
  Finish(0).EnterFinishStretch();
  sd::Input::SetPointerDown(true);
  ASSERT_TRUE(Until([] { return PlayerForce().isWin; }, 15));
  // The other two AI runners were quicker and took two of the three places.
  EXPECT_EQ(gm().winPos, 3);
  EXPECT_TRUE(AiForce(2).eliminated());
  EXPECT_TRUE(Ai(2).loose);
  EXPECT_TRUE(Anim(2).GetBool("loose"));
  EXPECT_EQ(gamemanager::destroyObject, 2);
  EXPECT_EQ(Runner(0).tag, "Untagged");
  EXPECT_TRUE(gm().rotate);
  EXPECT_TRUE(Active("Pop"));
  EXPECT_FALSE(Active("Canvas/HUD"));
  EXPECT_FLOAT_EQ(sd::Time::timeScale(), 0.5f);
  EXPECT_TRUE(BodyCollider(0).isTrigger());
  Frames(1);
  EXPECT_TRUE(Ai(2).retired());

  // 1.8 s of game time in slow motion, then normal time and a solid body again.
  const double from = sd::Time::time();
  ASSERT_TRUE(Until([] { return sd::Time::timeScale() == 1; }));
  EXPECT_NEAR(sd::Time::time() - from, 1.8, 0.02);
  EXPECT_FALSE(BodyCollider(0).isTrigger());
  ASSERT_TRUE(Until([] { return Anim(0).GetBool("dance"); }));
  EXPECT_NEAR(sd::Time::time() - from, 3.1, 0.02);
  EXPECT_TRUE(Anim(0).GetBool("dance3"));  // the worn dance
  EXPECT_FALSE(Anim(0).GetBool("Win1"));
  EXPECT_FALSE(Active("Canvas/Fail"));
  EXPECT_NE(gm().stateGame, GameState::loss);

  // The eliminated runner reaching the podium later counts for nothing.
  Finish(2).EnterFinishStretch();
  Frames(2);
  Runner(2).transform().setPosition({3, 0, kPodiumZ});
  Frames(3);
  EXPECT_EQ(gm().winPos, 3);
  EXPECT_EQ(gm().playerList.size(), 4u);
  EXPECT_EQ(Runner(2).tag, "AI");
}

TEST_F(FinaleTest, ThePlayerArrivingLastHasAlreadyLostAndGetsNoWin) {
  Load({1});
  Frames(1);
  Finish(0).EnterFinishStretch();
  Finish(1).EnterFinishStretch();
  sd::LogCapture log;
  ASSERT_TRUE(Until([] { return gm().winPos == 1; }));  // the AI took the only place
  Frames(1);
  // The player's two loss tests (course runner and finale) run in the same frame; whichever goes
  // first reports the loss and the other finds stateGame at loss already.
  EXPECT_EQ(gm().stateGame, GameState::loss);
  EXPECT_TRUE(Active("Canvas/Fail"));
  EXPECT_FALSE(Active("Canvas/HUD"));
  Frames(1);
  EXPECT_TRUE(gm().dontmove || PlayerForce().stopped());

  sd::Input::SetPointerDown(true);
  Frames(30);
  EXPECT_NEAR(Z(0), 0, 0.05);  // the finger no longer moves it

  gamemanager::levelRepeat = true;
  gamemanager::killedno = 1;
  Runner(0).transform().setPosition({0, 0, kPodiumZ});
  Frames(3);
  EXPECT_TRUE(Anim(0).GetBool("loose"));
  EXPECT_FALSE(BodyCollider(0).isTrigger());
  EXPECT_FALSE(gamemanager::levelRepeat);
  EXPECT_EQ(gamemanager::killedno, 0);
  EXPECT_FALSE(PlayerForce().isWin);
  EXPECT_FALSE(gm().rotate);
  EXPECT_EQ(gm().winPos, 1);
  EXPECT_FLOAT_EQ(sd::Time::timeScale(), 1);
  EXPECT_EQ(Runner(0).tag, "Player");
}

struct StandingsStep {
  const char* what;
  float z[4];    // positions of participants 0..3 (finish platform at 40)
  int order[4];  // participants, leader first
};

TEST_F(FinaleTest, StandingsFollowTheBarsStablyAndTheCrownSitsOverTheLeader) {
  Load({3});
  for (int i = 1; i <= 3; ++i) Ai(i).setEnabled(false);  // placed by hand below
  auto place = [](const float(&z)[4]) {
    for (int i = 0; i < 4; ++i) Runner(i).transform().setPosition({0, 0, z[i]});
  };
  auto order = [] {
    std::vector<int> out;
    for (const auto& bar : canvas().sliders) out.push_back(bar->Player->GetSiblingIndex());
    return out;
  };
  auto crownOn = [](int index) {
    sd::GameObject& crown = *gm().crownPos;
    EXPECT_EQ(crown.transform().parent(), &Runner(index).transform());
    const sd::Vector3 anchor = index == 0 ? Runner(0).GetComponent<playerScript>()->GetPosCrow()
                                          : Runner(index).GetComponent<enemyscript>()->GetPosCrow();
    const sd::Vector3 at = crown.transform().position();
    EXPECT_NEAR(glm::distance(at, anchor + sd::Vector3(0, 1.5f, 0)), 0, 1e-4);
  };

  // Before the start the bars keep the container order, whatever the distances.
  place({5, 10, 20, 30});
  Frames(2);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3}));
  crownOn(0);

  gm().gameStart = true;
  const StandingsStep steps[] = {
      {"by distance", {5, 10, 20, 30}, {3, 2, 1, 0}},
      {"two past the finish keep their order", {5, 10, 45, 50}, {3, 2, 1, 0}},
      {"swapped but both still full", {5, 10, 50, 45}, {3, 2, 1, 0}},
      {"one drops back", {5, 10, 50, 20}, {2, 3, 1, 0}},
      {"overtaken", {5, 30, 50, 20}, {2, 1, 3, 0}},
      {"the player leads", {60, 30, 39, 20}, {0, 2, 1, 3}},
  };
  for (const StandingsStep& s : steps) {
    SCOPED_TRACE(s.what);
    place(s.z);
    Frames(2);
    EXPECT_EQ(order(), std::vector<int>(s.order, s.order + 4));
    crownOn(s.order[0]);
  }
}

// The crown over the leader never pokes through its hat, and it is not drawn while the leader
// crawls under a tunnel's roof.
TEST_F(FinaleTest, TheCrownClearsTheLeadersHatAndHidesUnderARoof) {
  Load({3});
  for (int i = 1; i <= 3; ++i) Ai(i).setEnabled(false);
  std::string error;
  sd::GameObject& crown = *gm().crownPos;
  crown.AddComponent<sd::MeshFilter>()->mesh = sd::meshes::ByName("mesh/box", error);
  const sd::MeshRenderer* drawn = crown.AddComponent<sd::MeshRenderer>();
  gm().gameStart = true;
  Runner(0).transform().setPosition({0, 0, 30});  // the player leads
  Frames(2);
  const sd::Vector3 anchor = Runner(0).GetComponent<playerScript>()->GetPosCrow();
  EXPECT_NEAR(crown.transform().position().y, anchor.y + 1.5f, 1e-4) << "no hat: the usual height";
  EXPECT_TRUE(drawn->enabled());

  // A tall hat: a box two units high on the head anchor.
  sd::Transform* head = Runner(0).transform().Find("Body/PosSkin");
  ASSERT_NE(head, nullptr);
  sd::GameObject* hat = sd::World::Get().CreateObject("Hat", head);
  hat->transform().setLocalPosition({0, 1, 0});
  hat->transform().setLocalScale({0.5f, 2, 0.5f});
  hat->AddComponent<sd::MeshFilter>()->mesh = sd::meshes::ByName("mesh/box", error);
  hat->AddComponent<sd::MeshRenderer>();
  Frames(2);
  const float hatTop = head->position().y + 2;
  const float crownBottom = crown.transform().position().y - 0.5f * crown.transform().lossyScale().y;
  EXPECT_GT(crownBottom, hatTop) << "the crown sits above the hat";

  Runner(0).GetComponent<playerScript>()->crawl = true;
  Frames(1);
  EXPECT_FALSE(drawn->enabled()) << "hidden in a crawl tunnel";
  Runner(0).GetComponent<playerScript>()->crawl = false;
  Frames(1);
  EXPECT_TRUE(drawn->enabled());
}

// What comes between the race camera and the player's runner fades while it is in the way and
// comes back afterwards; what is beside the view or on a runner never fades.
TEST_F(FinaleTest, WhatComesBetweenTheCameraAndThePlayerFades) {
  Load({3});
  std::string error;
  auto box = [&](const char* name, const sd::Vector3& at) {
    sd::GameObject* o = sd::World::Get().CreateObject(name);
    o->transform().setPosition(at);
    o->AddComponent<sd::MeshFilter>()->mesh = sd::meshes::ByName("mesh/box", error);
    return o->AddComponent<sd::MeshRenderer>();
  };
  const sd::Vector3 runner = Runner(0).transform().position();
  sd::MeshRenderer* wall = box("Wall", runner + sd::Vector3(0, 3, -4.5f));
  sd::MeshRenderer* aside = box("Aside", runner + sd::Vector3(6, 3, -4.5f));
  wall->setSharedMaterial(std::make_shared<sd::Material>());
  sd::GameObject* camera = sd::World::Get().CreateObject("Camera");
  camera->transform().setPosition(runner + sd::Vector3(0, 6, -9));
  const OccluderFade* fade = camera->AddComponent<OccluderFade>();
  Seconds(0.5);
  EXPECT_FLOAT_EQ(fade->FadeOf(wall->gameObject()), 1);
  EXPECT_NEAR(wall->activeMaterial()->color.a, fade->fadedAlpha, 1e-5);
  EXPECT_EQ(wall->sharedMaterial()->color.a, 1) << "the shared material is left as it was";
  const std::shared_ptr<sd::Material> copy = wall->material();  // already its own copy
  EXPECT_FLOAT_EQ(fade->FadeOf(aside->gameObject()), 0);
  EXPECT_EQ(fade->FadeOf(Runner(1)), -1) << "runners are never faded";

  wall->transform().setPosition(runner + sd::Vector3(-6, 3, -4.5f));  // out of the way
  Seconds(0.5);
  EXPECT_FLOAT_EQ(fade->FadeOf(wall->gameObject()), 0);
  EXPECT_FALSE(wall->hasMaterialInstance()) << "back on the shared material";

  // In the way again: the copy made the first time serves again; a new shared material gets a
  // copy of its own.
  wall->transform().setPosition(runner + sd::Vector3(0, 3, -4.5f));
  Seconds(0.5);
  EXPECT_EQ(wall->activeMaterial(), copy.get());
  EXPECT_NEAR(wall->activeMaterial()->color.a, fade->fadedAlpha, 1e-5);
  wall->transform().setPosition(runner + sd::Vector3(-6, 3, -4.5f));
  Seconds(0.5);
  auto green = std::make_shared<sd::Material>();
  green->color = {0, 1, 0, 1};
  wall->setSharedMaterial(green);
  wall->transform().setPosition(runner + sd::Vector3(0, 3, -4.5f));
  Seconds(0.5);
  EXPECT_NE(wall->activeMaterial(), green.get());
  EXPECT_EQ(wall->activeMaterial()->color.r, 0) << "faded from the material it has now";
  EXPECT_NEAR(wall->activeMaterial()->color.a, fade->fadedAlpha, 1e-5);
}

// A moving part whose box reaches the view only through its parents' stretch and turn (a long
// arm swung round a hub on a base) fades like a plain wall: its box is found through the whole
// chain, also while the base that stood still when it last moved anchors where it can be, and
// once that base moves too.
TEST_F(FinaleTest, AStretchedPartSwungIntoTheViewFades) {
  Load({3});
  std::string error;
  const sd::Vector3 runner = Runner(0).transform().position();
  // The arm's middle is 7.2 units from the base's, its box reaches 1.8 units either way.
  auto swing = [&](const char* name, const sd::Vector3& at) {
    sd::GameObject* base = sd::World::Get().CreateObject(name);
    base->transform().setPosition(at);
    sd::GameObject* hub = sd::World::Get().CreateObject("Hub", &base->transform());
    hub->transform().setLocalScale({6, 1, 1});
    sd::GameObject* arm = sd::World::Get().CreateObject("Arm", &hub->transform());
    arm->transform().setLocalPosition({1.2f, 0, 0});
    arm->transform().setLocalScale({0.6f, 0.5f, 0.5f});
    arm->AddComponent<sd::MeshFilter>()->mesh = sd::meshes::ByName("mesh/box", error);
    arm->AddComponent<sd::MeshRenderer>();
    return std::pair{&hub->transform(), arm};
  };
  const auto [hub, arm] = swing("Base", runner + sd::Vector3(7, 3.6f, -4.5f));
  const auto [farHub, farArm] = swing("FarBase", runner + sd::Vector3(40, 3.6f, -4.5f));
  sd::GameObject* camera = sd::World::Get().CreateObject("Camera");
  camera->transform().setPosition(runner + sd::Vector3(0, 6, -9));
  const OccluderFade* fade = camera->AddComponent<OccluderFade>();
  Seconds(0.3);
  EXPECT_FLOAT_EQ(fade->FadeOf(*arm), 0) << "pointing away from the view";
  hub->setLocalRotation(sd::math::Euler({0, 90, 0}));
  farHub->setLocalRotation(sd::math::Euler({0, 90, 0}));
  Seconds(0.3);
  EXPECT_FLOAT_EQ(fade->FadeOf(*arm), 0) << "still beside the view";
  hub->setLocalRotation(sd::math::Euler({0, 180, 0}));  // its middle 0.2 units past the view
  Seconds(0.5);
  EXPECT_FLOAT_EQ(fade->FadeOf(*arm), 1);

  // The far base carries its arm into the view.
  farHub->setLocalRotation(sd::math::Euler({0, 0, 0}));
  farHub->parent()->setPosition(runner + sd::Vector3(-7.2f, 3.6f, -4.5f));
  Seconds(0.5);
  EXPECT_FLOAT_EQ(fade->FadeOf(*farArm), 1) << "carried in by its base";
}

// However a mesh far along the course comes into the view (moved, carried, turned and carried,
// stretched, handed to a new parent, after moving about for a while), it fades; taken away, it
// clears.
TEST_F(FinaleTest, WhatComesIntoTheViewFromFarAlongTheCourseFades) {
  Load({3});
  std::string error;
  const sd::Vector3 runner = Runner(0).transform().position();
  const sd::Vector3 inView = runner + sd::Vector3(0, 3, -4.5f);
  auto object = [](const char* name, sd::Transform* parent = nullptr) {
    return sd::World::Get().CreateObject(name, parent);
  };
  auto mesh = [&](sd::GameObject* o) {
    o->AddComponent<sd::MeshFilter>()->mesh = sd::meshes::ByName("mesh/box", error);
    o->AddComponent<sd::MeshRenderer>();
    return o;
  };
  sd::GameObject* camera = object("Camera");
  camera->transform().setPosition(runner + sd::Vector3(0, 6, -9));
  sd::GameObject* holder = object("Holder");
  holder->transform().setPosition(inView);

  struct Case {
    const char* what;
    sd::GameObject* top;   // moved far away again afterwards
    sd::GameObject* part;  // the mesh
    std::function<void()> comeIn;
  };
  std::vector<Case> cases;
  auto far = [&](float along) { return runner + sd::Vector3(0, 3, along); };
  {
    sd::GameObject* box = mesh(object("Box"));
    box->transform().setPosition(far(150));
    cases.push_back({"moved itself", box, box, [=] { box->transform().setPosition(inView); }});
  }
  {
    sd::GameObject* base = object("Base");
    base->transform().setPosition(far(170));
    sd::GameObject* part = mesh(object("Part", &base->transform()));
    part->transform().setLocalPosition({0, 0, 1});
    cases.push_back({"carried by its parent", base, part,
                     [=] { base->transform().setPosition(inView - sd::Vector3(0, 0, 1)); }});
  }
  {
    // A hub that keeps turning is filed by a ball round it; its base then carries it in.
    sd::GameObject* base = object("TurnBase");
    base->transform().setPosition(far(190));
    sd::GameObject* hub = object("Hub", &base->transform());
    sd::GameObject* arm = mesh(object("Arm", &hub->transform()));
    arm->transform().setLocalPosition({0, 0, 1});
    cases.push_back({"turning, then carried", base, arm, [=] {
                       for (int i = 0; i < 10; ++i) {
                         hub->transform().Rotate({0, 9, 0});
                         Frames(1);
                       }
                       base->transform().setPosition(inView);
                       hub->transform().setLocalRotation(sd::math::Euler({0, 0, 0}));
                     }});
  }
  {
    // The hub's turn is the change it reports; the move in the same frame comes after it.
    sd::GameObject* hub = object("SpinMove");
    hub->transform().setPosition(far(210));
    sd::GameObject* arm = mesh(object("Arm", &hub->transform()));
    cases.push_back({"turned and moved in one frame", hub, arm, [=] {
                       for (int i = 0; i < 10; ++i) {
                         hub->transform().Rotate({0, 9, 0});
                         Frames(1);
                       }
                       hub->transform().Rotate({0, 9, 0});
                       hub->transform().setPosition(inView);
                     }});
  }
  {
    sd::GameObject* box = mesh(object("Stretched"));
    box->transform().setPosition(inView + sd::Vector3(12, 0, 0));
    cases.push_back({"stretched across the view", box, box, [=] {
                       box->transform().setLocalScale({26, 1, 1});
                     }});
  }
  {
    sd::GameObject* box = mesh(object("Handed"));
    box->transform().setPosition(far(230));
    cases.push_back({"handed to a parent in the view", box, box, [=] {
                       box->transform().SetParent(&holder->transform(), false);
                       box->transform().setLocalPosition({0, 0, 0});
                     }});
  }
  {
    // Moving every frame it is looked at every frame; standing still, it is filed again where it
    // stopped, and then moved in.
    sd::GameObject* box = mesh(object("Wanderer"));
    box->transform().setPosition(far(250));
    cases.push_back({"moved about, stopped, then moved in", box, box, [=] {
                       for (int i = 0; i < 10; ++i) {
                         box->transform().setPosition(far(250 + static_cast<float>(i)));
                         Frames(1);
                       }
                       Frames(3);
                       box->transform().setPosition(inView);
                     }});
  }
  {
    // A part sliding to and fro is filed by the whole way its leash lets it go: within it, it
    // comes into the view unreported.
    sd::GameObject* rail = object("Rail");
    rail->transform().setPosition(inView + sd::Vector3(26, 0, 0));
    sd::GameObject* slider = mesh(object("Slider", &rail->transform()));
    cases.push_back(
        {"sliding within its leash", rail, slider, [=] {
           for (int i = 0; i < 120; ++i) {
             slider->transform().setLocalPosition({0, 0, 20 * std::sin(static_cast<float>(i) * 0.2f)});
             Frames(1);
           }
           slider->transform().setLocalPosition({-26, 0, 0});
         }});
  }
  {
    sd::GameObject* rail = object("FarRail");
    rail->transform().setPosition(far(270));
    sd::GameObject* slider = mesh(object("Slider", &rail->transform()));
    cases.push_back(
        {"sliding, then past its leash", rail, slider, [=] {
           for (int i = 0; i < 120; ++i) {
             slider->transform().setLocalPosition({2 * std::sin(static_cast<float>(i) * 0.2f), 0, 0});
             Frames(1);
           }
           slider->transform().setLocalPosition(inView - far(270));
         }});
  }
  const OccluderFade* fade = camera->AddComponent<OccluderFade>();
  Seconds(0.3);
  for (const Case& c : cases) EXPECT_FLOAT_EQ(fade->FadeOf(*c.part), 0) << c.what;
  float aside = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.comeIn();
    Seconds(0.5);
    EXPECT_FLOAT_EQ(fade->FadeOf(*c.part), 1);
    if (c.top->transform().parent()) c.top->transform().SetParent(nullptr, true);
    c.top->transform().setLocalScale({1, 1, 1});
    c.top->transform().setPosition(runner + sd::Vector3(aside += 10, 3, -4.5f));
    Seconds(0.5);
    EXPECT_FLOAT_EQ(fade->FadeOf(*c.part), 0) << "taken away";
  }
}

// A mesh that left the cells where it stood is found where it went when the view comes there;
// one whose object goes while faded, and the fade itself going first, leave nothing behind.
TEST_F(FinaleTest, AMeshThatLeftItsCellIsFoundWhereItWent) {
  Load({3});
  std::string error;
  const sd::Vector3 runner = Runner(0).transform().position();
  auto box = [&](const char* name, const sd::Vector3& at) {
    sd::GameObject* o = sd::World::Get().CreateObject(name);
    o->transform().setPosition(at);
    o->AddComponent<sd::MeshFilter>()->mesh = sd::meshes::ByName("mesh/box", error);
    o->AddComponent<sd::MeshRenderer>();
    return o;
  };
  sd::GameObject* wall = box("Wall", runner + sd::Vector3(0, 3, -4.5f));
  sd::GameObject* other = box("Other", runner + sd::Vector3(30, 3, 30));
  sd::GameObject* camera = sd::World::Get().CreateObject("Camera");
  camera->transform().setPosition(runner + sd::Vector3(0, 6, -9));
  const OccluderFade* fade = camera->AddComponent<OccluderFade>();
  Seconds(0.5);
  ASSERT_FLOAT_EQ(fade->FadeOf(*wall), 1);
  wall->transform().setPosition(runner + sd::Vector3(-20, 3, -4.5f));
  Seconds(0.5);
  EXPECT_FLOAT_EQ(fade->FadeOf(*wall), 0);
  // The view swings round to where the wall went; where it stood is clear now.
  camera->transform().setPosition(runner + sd::Vector3(-40, 5, -9));
  Seconds(0.5);
  EXPECT_FLOAT_EQ(fade->FadeOf(*wall), 1);
  camera->transform().setPosition(runner + sd::Vector3(0, 6, -9));
  Seconds(0.5);
  EXPECT_FLOAT_EQ(fade->FadeOf(*wall), 0);

  other->transform().setPosition(runner + sd::Vector3(0, 3, -4.5f));
  Seconds(0.2);
  EXPECT_GT(fade->FadeOf(*other), 0);
  sd::World::Get().Destroy(other);
  Seconds(0.5);
  EXPECT_EQ(fade->FadeOf(*wall), 0);
  sd::World::Get().Destroy(camera);
  Frames(2);
  wall->transform().setPosition(runner + sd::Vector3(0, 3, -4.5f));
  sd::World::Get().Destroy(wall);
  Frames(2);
}

}  // namespace

// The colour theme, the scene hooks that apply it and arm droppers, and the crowd wave.
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/render/Material.h"
#include "game/hazards/CourseHooks.h"
#include "game/hazards/materialmanager.h"
#include "game/hazards/stoneobs.h"
#include "game/race/crowd.h"
#include "game/race/gamemanager.h"
#include "tests/hazards/HazardFixture.h"

namespace {

using sd::Color;
using sd::Vector3;

// Covers the colour texts, the theme that writes them into materials, the hooks that call
// components at scene start or when a runner enters, and the crowd's wave. The text conversions
// are plain functions and need no scene. The other tests load one and step it, because hooks fire
// and figures move only as frames run. The crowd also waits for gameStart on the gamemanager,
// which its tests set by hand.
class Theme : public sdtest::HazardTest {};

// Divides each byte by 255, so 136 becomes about 0.533. The tests compare colours exactly, so the
// conversion under test has to arrive at the same floats.
Color Bytes(int r, int g, int b, int a = 255) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

TEST(ColourText, HexToColor) {
  // The prefixes 0x and # are dropped, even together, and letter case does not matter. Alpha is
  // read only when exactly eight digits remain: seven or ten digits use the first six and stay
  // opaque.
  const std::pair<const char*, Color> cases[] = {
      {"#ff8800", Bytes(255, 136, 0)},
      {"FF8800", Bytes(255, 136, 0)},
      {"0xFF8800", Bytes(255, 136, 0)},
      {"0x#fF8800", Bytes(255, 136, 0)},
      {"FF880080", Bytes(255, 136, 0, 128)},
      {"#FF880080", Bytes(255, 136, 0, 128)},
      {"FF88008", Bytes(255, 136, 0)},
      {"FF88008012", Bytes(255, 136, 0)},
      {"000000", Bytes(0, 0, 0)},
      {"12345600", Bytes(0x12, 0x34, 0x56, 0)},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(materialmanager::hexToColor(text), expected) << text;
  // Not a colour: black, and the theme goes on.
  for (const char* bad : {"", "#FF88", "GG8800", "+F8800", "FF8800GG"})
    EXPECT_EQ(materialmanager::hexToColor(bad), Color::black()) << bad;
}

TEST(ColourText, ColorToHex) {
  // Alpha is left out of the text, and each channel takes two upper-case digits with a leading
  // zero: 10, 171 and 205 give 0A, AB and CD.
  const std::pair<materialmanager::Color32, const char*> cases[] = {
      {{255, 0, 128, 255}, "FF0080"},
      {{255, 0, 128, 0}, "FF0080"},
      {{0, 0, 0, 255}, "000000"},
      {{10, 171, 205, 7}, "0AABCD"},
  };
  for (const auto& [colour, text] : cases) EXPECT_EQ(materialmanager::colorToHex(colour), text);
}

TEST_F(Theme, TheSceneStartRecoloursTheFirstEntryOfEachNameOnTheSharedMaterial) {
  auto ground = std::make_shared<sd::Material>("gradient");
  auto other = std::make_shared<sd::Material>("gradient");
  // The scene refers to materials by these asset names, so both are registered before it is
  // loaded.
  sd::Assets::Put("test_ground", ground);
  sd::Assets::Put("test_other", other);
  Load(R"({"objects": [
    {"name": "Theme", "components": [
      {"type": "materialmanager", "materials": [
        {"Name": "ground", "mat": "test_ground", "MaterialColor": "#336699", "TopColor": "FFFFFF", "BottomColor": "0x00000080"},
        {"Name": "ground", "mat": "test_other", "MaterialColor": "#FF0000", "TopColor": "FF0000", "BottomColor": "FF0000"}]},
      {"type": "CourseHooks", "onStart": [
        {"target": "Theme", "component": "materialmanager", "op": "apply", "arg": "ground"},
        {"target": "Theme", "component": "materialmanager", "op": "applyTopColr", "arg": "ground"},
        {"target": "Theme", "component": "materialmanager", "op": "applyBotColr", "arg": "ground"},
        {"target": "Theme", "component": "materialmanager", "op": "apply", "arg": "no such entry"}]}]},
    {"name": "Later", "components": [{"type": "materialmanager"}]}]})");
  EXPECT_EQ(ground->color, Color::white()) << "nothing before the first frame";
  // The start hooks run in this frame. The last of them names an entry that does not exist, which
  // must neither fail nor disturb the colours set before it.
  Frames(1);
  EXPECT_EQ(ground->color, Bytes(0x33, 0x66, 0x99));
  EXPECT_EQ(ground->GetColor("_TopColor"), Color::white());
  EXPECT_EQ(ground->GetColor("_BottomColor"), Bytes(0, 0, 0, 128));
  EXPECT_EQ(other->color, Color::white()) << "a second entry of the same name is never used";
  EXPECT_FALSE(other->HasColor("_TopColor"));
  EXPECT_EQ(materialmanager::Implement.get(), &Get<materialmanager>("Theme")) << "the first instance";

  // The frame after Destroy lets the removal take effect. The materials are still held by this
  // test and by the assets, so they keep their colours while the static instance pointer goes
  // empty.
  sd::World::Get().Destroy(&Obj("Theme"));
  Frames(1);
  EXPECT_EQ(ground->color, Bytes(0x33, 0x66, 0x99)) << "the colours outlive the scene";
  EXPECT_FALSE(materialmanager::Implement);
}

TEST_F(Theme, ARunnerPassingTheTriggerArmsTheDropper) {
  Load(R"({"objects": [
    {"name": "Dropper", "components": [{"type": "stoneobs"}]},
    {"name": "Arm", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [8, 3, 1]},
      {"type": "CourseHooks", "onRunnerEnter": [{"target": "Dropper", "component": "stoneobs", "op": "TurnOnBool"}]}]},
    {"name": "crate", "position": [0, 0, -5], "components": [{"type": "Rigidbody", "isKinematic": true}],
     "children": [{"name": "Shape", "components": [{"type": "BoxCollider", "isTrigger": true}]}]},
    {"name": "runner", "tag": "Player", "position": [1, 0, -5], "components": [{"type": "Rigidbody", "isKinematic": true}],
     "children": [{"name": "BodyCollider", "components": [{"type": "CapsuleCollider", "isTrigger": true, "center": [0, 1, 0]}]}]}]})");
  Frames(1);
  // The trigger is 8 wide and the crate ends up inside it, so a missing contact is not why the
  // dropper stays unarmed: the crate has no runner tag. The runner's tag sits on its root, while
  // the collider that enters belongs to a child.
  Obj("crate").transform().setPosition({-2, 0, 0});
  Frames(2);
  EXPECT_FALSE(Get<stoneobs>("Dropper").armed()) << "only runners arm it";
  Obj("runner").transform().setPosition({1, 0, 0});
  Frames(1);
  EXPECT_TRUE(Get<stoneobs>("Dropper").armed());
}

// Supplies a stand of figures with the gamemanager the crowd depends on, and reads their local
// heights. A hop rises 1 unit from the height where the figure stands and returns, at 5 units a
// second.
class Crowd : public sdtest::HazardTest {
 protected:
  // Figures are named F0, F1 and so on in child order, which is the order of the wave, and rest at
  // a height of 0.5.
  void Stand(int figures) {
    std::string kids;
    for (int i = 0; i < figures; ++i)
      kids += std::string(i ? "," : "") + R"({"name": "F)" + std::to_string(i) + R"(", "position": [)" +
              std::to_string(i) + ", 0.5, 0]}";
    const std::string scene =
        R"({"objects": [{"name": "gamemanager", "components": [{"type": "gamemanager"}]},
      {"name": "partcipants"}, {"name": "Stand", "components": [{"type": "crowd", "speed": 5}], "children": [)" +
        kids + "]}]}";
    Load(scene.c_str());
  }
  static float Height(int figure) {
    return Obj("Stand/F" + std::to_string(figure)).transform().localPosition().y;
  }
};

TEST_F(Crowd, NobodyHopsBeforeTheRaceStarts) {
  Stand(2);
  Frames(10);
  EXPECT_EQ(Height(0), 0.5f);
  gamemanager::Instance->gameStart = true;
  // One frame of 0.1 s at 5 units a second lifts the first figure from 0.5 to 1.0, half of its way
  // up.
  Frames(1);
  EXPECT_NEAR(Height(0), 1.0f, 1e-5) << "up at 5 units a second";
  sd::Time::setTimeScale(0);
  Frames(10);
  EXPECT_NEAR(Height(0), 1.0f, 1e-5) << "paused";
}

TEST_F(Crowd, TheWaveRunsThroughTheFiguresAndBeginsAgainAtTheFirst) {
  struct Case {
    int figures;
    std::vector<int> order;  // who hops, hop by hop
  };
  const Case cases[] = {{1, {0, 0, 0}}, {3, {0, 1, 2, 0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.figures);
    sd::FreshStart();
    Stand(c.figures);
    Frames(1);
    gamemanager::Instance->gameStart = true;
    auto& wave = Get<crowd>("Stand");
    std::vector<int> seen;
    // Matches no real state and counts as coming down, so the first upward state is recorded as a
    // hop. With one figure the index does not change, and only the switch from down to up marks a
    // new hop.
    std::pair<int, bool> last{-1, true};
    // The state is read before each step. Up and down is 2 units at 0.25 a step, so about eight
    // steps a hop, and 200 steps leave ample room while still ending a wave that got stuck.
    for (int frame = 0; frame < 200 && seen.size() < c.order.size(); ++frame) {
      const std::pair<int, bool> now{wave.hopping(), wave.comingDown()};
      if (now != last && !now.second) seen.push_back(now.first);  // a hop begins
      last = now;
      Frames(1, 0.05);
      for (int f = 0; f < c.figures; ++f) {
        EXPECT_GE(Height(f), 0.5f - 1e-6);
        EXPECT_LE(Height(f), 1.5f + 1e-6);
      }
    }
    EXPECT_EQ(seen, c.order);
  }
}

TEST_F(Crowd, AFigureEndsItsHopOnItsRestAndHopsNextFromWhereItStands) {
  Stand(2);
  Frames(1);
  gamemanager::Instance->gameStart = true;
  auto& wave = Get<crowd>("Stand");
  // A step of 0.03 s moves 0.15 units, which does not divide the 1 unit of the hop evenly. The
  // exact comparison below therefore holds only if the last step is cut off at the rest height.
  for (int i = 0; i < 100 && wave.hopping() == 0; ++i) Frames(1, 0.03);
  EXPECT_EQ(Height(0), 0.5f) << "the last step lands exactly";
  Obj("Stand/F0").transform().setLocalPosition({0, 2, 0});  // moved between its turns
  for (int i = 0; i < 100 && wave.hopping() == 1; ++i) Frames(1, 0.03);
  // One more frame makes sure the first figure has begun its new hop. From 2 it may rise to 3 at
  // most; from its old rest of 0.5 it would stay below 2.
  Frames(1, 0.03);
  EXPECT_GT(Height(0), 2.0f) << "hops from where it now stands";
  EXPECT_LE(Height(0), 3.0f);
}

}  // namespace

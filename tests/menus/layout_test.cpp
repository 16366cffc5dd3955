// The interface as a player sees it, on phone and desktop shapes: every label fits its box with
// the longest text it shows, no caption runs under its button's icon, and every button lies on
// the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/render/Screen.h"
#include "engine/runtime/GameSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TextTable.h"
#include "game/race/SliderScript.h"
#include "game/race/canvasmanager.h"
#include "tests/menus/MenuFixture.h"

namespace {

// The longest texts the game writes into labels at run time, by label name, in the language in use.
std::map<std::string, std::vector<std::string>> RunTimeTexts() {
  return {
      {"txtNumCoins", {"99999 <sprite=0>"}},
      {"txtCoinsW", {"99999 <sprite=0>"}},
      {"txtCoinsL", {"99999 <sprite=0>"}},
      {"txtCoinsWin", {"+150"}},
      {"txtLevelCur", {sd::TrFormat("Level {}", 30)}},
      {"txtRound", {"Round 2"}},
      {"levelText", {sd::TrFormat("Race {}", 30)}},
      {"shadowText", {sd::TrFormat("Race {}", 30)}},
      {"PageNumber", {"2/2"}},
      {"noticeTx",
       {"Not enough coins.\nWatch video to collect coins.",
        "There are no more rewards today. Come back later!", "No video is ready yet. Try again in a moment.",
        "Congratulations!\nYou win all level, new level comming soon."}},
      {"txtTitle", {"Rate us"}},
      {"txtContent", {"Please rate and help us get better."}},
      {"Label", {}},
  };
}

bool Overlap(const sd::Rect& a, const sd::Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

std::string Describe(const sd::Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}

class Layout : public menus_test::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    ASSERT_TRUE(sd::Font::Get().ok()) << "DejaVu Sans is needed (fonts-dejavu-core)";
    DataCache::ActiveData();
    std::string error;
    ASSERT_TRUE(sd::LoadGameSettings("settings.json", error)) << error;
    ASSERT_TRUE(StartScene::EnterLevelOnItsOwn(1, error)) << error;
    Frames(2);
    ASSERT_TRUE(canvasmanager::Instance);
  }
  void TearDown() override {
    sd::Screen::Reset();
    MenuFixture::TearDown();
  }

  // Every object of the level's canvas and the persistent root, shown or not.
  static std::vector<sd::GameObject*> Interface() {
    std::vector<sd::GameObject*> out;
    for (sd::GameObject* go : sd::World::Get().Objects()) {
      const std::string path = go->path();
      if (path.rfind("Canvas", 0) == 0 || path.rfind("DontDestroy", 0) == 0) out.push_back(go);
    }
    return out;
  }
  static bool UnderMask(const sd::GameObject& go) {
    for (sd::Transform* t = go.transform().parent(); t; t = t->parent())
      if (t->gameObject().GetComponent<sd::Mask>()) return true;
    return false;
  }
  static bool Template(const sd::GameObject& go) {
    return go.path().find("/Templates/") != std::string::npos;
  }
};

TEST_F(Layout, LabelsFitTheirBoxesAndKeepClearOfTheirButtonsIcons) {
  const sd::Vector2 shapes[] = {{540, 960}, {1080, 2400}, {1280, 720}, {1536, 2048}};
  // The texts as the scenes give them: the labels are rewritten below.
  std::map<sd::GameObject*, std::string> sceneTexts;
  for (sd::GameObject* go : Interface())
    if (sd::Text* label = go->GetComponent<sd::Text>()) sceneTexts[go] = label->text;
  ASSERT_GE(sd::TextTable::Languages().size(), 2u);
  for (const std::string& language : sd::TextTable::Languages())
    for (sd::Vector2 shape : shapes) {
      sd::TextTable::SetLanguage(language);
      sd::Screen::SetSize(static_cast<int>(shape.x), static_cast<int>(shape.y));
      SCOPED_TRACE(language + " " + std::to_string(static_cast<int>(shape.x)) + "x" +
                   std::to_string(static_cast<int>(shape.y)));
      int checked = 0;
      const auto runTime = RunTimeTexts();
      for (sd::GameObject* go : Interface()) {
        sd::Text* label = go->GetComponent<sd::Text>();
        if (!label) continue;
        std::vector<std::string> texts{sceneTexts[go]};
        if (auto it = runTime.find(go->name); it != runTime.end() && !it->second.empty()) texts = it->second;
        // The settings' option buttons show a language's name or ON/OFF.
        if (go->name == "Label" && go->transform().parent()->gameObject().name == "btnLanguage")
          texts = {"English", "Español"};
        if (go->name == "Label" && go->transform().parent()->gameObject().name == "btnReduceMotion")
          texts = {"ON", "OFF"};
        if (go->name == "Label" && go->transform().parent()->gameObject().name == "ButtonLevel")
          texts = {"30"};
        const sd::Rect box = go->GetComponent<sd::RectTransform>()->canvasRect();
        for (const std::string& t : texts) {
          if (t.empty()) continue;
          label->text = t;
          const sd::TextLayout layout = sd::LayoutText(*label, {box.width, box.height});
          const sd::Rect ink{box.x + layout.bounds.x, box.y + layout.bounds.y, layout.bounds.width,
                             layout.bounds.height};
          ++checked;
          EXPECT_TRUE(ink.x >= box.x - 0.5f && ink.xMax() <= box.xMax() + 0.5f && ink.y >= box.y - 0.5f &&
                      ink.yMax() <= box.yMax() + 0.5f)
              << go->path() << " \"" << t << "\": the text " << Describe(ink) << " runs out of its box "
              << Describe(box);
          // The icons beside it on the same button.
          for (sd::Transform* sibling : go->transform().parent()->children()) {
            if (sibling == &go->transform() || sibling->gameObject().name != "Icon") continue;
            const sd::Rect icon = sibling->gameObject().GetComponent<sd::RectTransform>()->canvasRect();
            EXPECT_FALSE(Overlap(icon, ink)) << go->path() << " \"" << t << "\" " << Describe(ink)
                                             << " runs under the icon " << Describe(icon);
          }
        }
      }
      EXPECT_GT(checked, 60) << "the panels' labels were found";
    }
}

TEST_F(Layout, EveryButtonLiesOnTheScreenInEveryShape) {
  const sd::Vector2 shapes[] = {{540, 960}, {1080, 2400}, {1280, 720}, {2560, 1080}, {1536, 2048}};
  for (sd::Vector2 shape : shapes) {
    sd::Screen::SetSize(static_cast<int>(shape.x), static_cast<int>(shape.y));
    const sd::Rect screen{0, 0, shape.x, shape.y};
    int buttons = 0;
    for (sd::GameObject* go : Interface()) {
      // Buttons in a scroll view scroll into sight; templates are never shown.
      if (!go->GetComponent<sd::Button>() || UnderMask(*go) || Template(*go)) continue;
      ++buttons;
      const sd::Rect r = go->GetComponent<sd::RectTransform>()->worldRect();
      EXPECT_TRUE(r.x >= screen.x - 0.5f && r.y >= screen.y - 0.5f && r.xMax() <= screen.xMax() + 0.5f &&
                  r.yMax() <= screen.yMax() + 0.5f)
          << go->path() << " at " << Describe(r) << " is cut by a " << shape.x << "x" << shape.y << " screen";
    }
    EXPECT_GT(buttons, 25);
  }
}

// Every control a finger uses is at least 48 pixels each way on a 360x640 phone, the size a
// fingertip covers, and the runners' names on the progress bars at least 11 points (about 15
// pixels).
TEST_F(Layout, EveryControlIsAtLeastFortyEightPixelsOnASmallPhone) {
  const sd::Vector2 shapes[] = {{360, 640}};
  for (sd::Vector2 shape : shapes) {
    sd::Screen::SetSize(static_cast<int>(shape.x), static_cast<int>(shape.y));
    SCOPED_TRACE(std::to_string(static_cast<int>(shape.x)) + "x" + std::to_string(static_cast<int>(shape.y)));
    int controls = 0;
    for (sd::GameObject* go : Interface()) {
      if (Template(*go)) continue;
      const bool slider = go->GetComponent<sd::Slider>() && go->GetComponent<sd::Slider>()->interactable;
      if (!go->GetComponent<sd::Button>() && !slider) continue;
      ++controls;
      const sd::Rect r = go->GetComponent<sd::RectTransform>()->worldRect();
      EXPECT_TRUE(r.width >= 48 - 0.01f && r.height >= 48 - 0.01f)
          << go->path() << " is " << r.width << " x " << r.height << " pixels";
    }
    EXPECT_GT(controls, 40);
    for (sd::GameObject* go : Interface()) {
      if (go->name != "Name" || !go->transform().parent() ||
          !go->transform().parent()->gameObject().GetComponent<SliderScript>())
        continue;
      const float px = static_cast<float>(go->GetComponent<sd::Text>()->fontSize) *
                       go->GetComponent<sd::RectTransform>()->scaleFactor();
      EXPECT_GE(px * 0.75f, 11.0f) << go->path() << ": " << px << " pixels";
    }
  }
}

// A phone's notch and bars: every button keeps clear of the safe-area insets.
TEST_F(Layout, ButtonsKeepClearOfTheSafeAreaInsets) {
  sd::Screen::SetSize(390 * 3, 844 * 3);
  sd::Screen::SetSafeInsets(0, 47 * 3, 0, 34 * 3);
  const sd::Rect safe{0, 34 * 3, 390 * 3, (844 - 47 - 34) * 3};
  int buttons = 0;
  for (sd::GameObject* go : Interface()) {
    if (!go->GetComponent<sd::Button>() || UnderMask(*go) || Template(*go)) continue;
    ++buttons;
    const sd::Rect r = go->GetComponent<sd::RectTransform>()->worldRect();
    EXPECT_TRUE(r.x >= safe.x - 0.5f && r.y >= safe.y - 0.5f && r.xMax() <= safe.xMax() + 0.5f &&
                r.yMax() <= safe.yMax() + 0.5f)
        << go->path() << " at " << Describe(r) << " reaches under the notch or the bars";
  }
  EXPECT_GT(buttons, 25);
}

}  // namespace

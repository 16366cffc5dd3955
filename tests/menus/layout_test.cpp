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
#include "engine/ui/GridLayoutGroup.h"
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
      {"txtPlace", {sd::TrFormat("{0} of {1}", sd::Tr("3rd"), 5)}},
      {"txtWinInfo", {sd::TrFormat("Level {0} complete", 30), sd::Tr("Round 2 is next")}},
      {"txtTime", {sd::TrFormat("TIME {}", "12:59.99")}},
      {"txtBest", {sd::TrFormat("BEST {}", "12:59.99"), sd::Tr("New best!")}},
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

// The comparisons are strict, so rectangles that only share an edge do not overlap: with a from x
// 0 to 10 and b from 10 to 20, b.x < a.xMax() is 10 < 10, which is false.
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
  static bool Control(const sd::GameObject& go) {
    const sd::Slider* slider = go.GetComponent<sd::Slider>();
    return go.GetComponent<sd::Button>() || (slider && slider->interactable);
  }
  // A new screen shape, with the grids laid out for it as they are when their panel opens.
  static void Turn(sd::Vector2 shape) {
    sd::Screen::SetSize(static_cast<int>(shape.x), static_cast<int>(shape.y));
    for (sd::GameObject* go : Interface())
      if (auto* grid = go->GetComponent<sd::GridLayoutGroup>()) grid->SetLayout();
  }
  // The panel an object belongs to: the nearest cover over the whole screen above it (a dialog
  // another panel opens), else the child of its canvas it lies under.
  static const sd::GameObject* Panel(const sd::GameObject& go) {
    const sd::Transform* t = go.transform().parent();
    for (; t && t->parent() && t->parent()->parent(); t = t->parent()) {
      const auto* r = t->gameObject().GetComponent<sd::RectTransform>();
      if (r && t->gameObject().GetComponent<sd::Image>() && r->anchorMin == sd::Vector2(0, 0) &&
          r->anchorMax == sd::Vector2(1, 1))
        break;
    }
    return t ? &t->gameObject() : &go;
  }
  static bool Under(const sd::GameObject& go, const sd::GameObject& ancestor) {
    for (const sd::Transform* t = go.transform().parent(); t; t = t->parent())
      if (&t->gameObject() == &ancestor) return true;
    return false;
  }
};

// Phones upright and on their side, and desktop windows of both shapes.
const sd::Vector2 kSmallPhones[] = {{360, 640}, {844, 390}, {640, 360}};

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
  const sd::Vector2 shapes[] = {{540, 960},   {1080, 2400}, {1280, 720}, {2560, 1080},
                                {1536, 2048}, {844, 390},   {640, 360},  {1024, 768}};
  for (sd::Vector2 shape : shapes) {
    Turn(shape);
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

// Every control a finger uses is at least 48 pixels each way on a 360x640 phone, upright or on
// its side, the size a fingertip covers, and the runners' names on the progress bars at least 11
// points (about 15 pixels).
TEST_F(Layout, EveryControlIsAtLeastFortyEightPixelsOnASmallPhone) {
  for (sd::Vector2 shape : kSmallPhones) {
    Turn(shape);
    SCOPED_TRACE(std::to_string(static_cast<int>(shape.x)) + "x" + std::to_string(static_cast<int>(shape.y)));
    int controls = 0;
    for (sd::GameObject* go : Interface()) {
      if (Template(*go) || !Control(*go)) continue;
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

// No control or label of a panel lies over another of the same panel, upright or on the side,
// where the tall panels are rearranged. Two in the very same place are alternatives, one shown
// at a time (the win screen's Next and Home), or a label on its backing.
TEST_F(Layout, NoControlOrLabelOfAPanelCoversAnother) {
  for (sd::Vector2 shape : kSmallPhones) {
    Turn(shape);
    SCOPED_TRACE(std::to_string(static_cast<int>(shape.x)) + "x" + std::to_string(static_cast<int>(shape.y)));
    std::vector<sd::GameObject*> controls;
    for (sd::GameObject* go : Interface()) {
      if (Template(*go) || UnderMask(*go)) continue;
      // A label of its own: not a caption inside a control.
      const sd::Transform* parent = go->transform().parent();
      const bool label = go->GetComponent<sd::Text>() && parent && !Control(parent->gameObject()) &&
                         parent->gameObject().GetComponent<sd::Slider>() == nullptr;
      if (Control(*go) || label) controls.push_back(go);
    }
    // A label takes the room of its longest text, a control its whole rectangle.
    const auto runTime = RunTimeTexts();
    auto room = [&](sd::GameObject& go) {
      const auto* rt = go.GetComponent<sd::RectTransform>();
      sd::Text* label = Control(go) ? nullptr : go.GetComponent<sd::Text>();
      if (!label) return rt->worldRect();
      std::vector<std::string> texts{label->text};
      if (auto it = runTime.find(go.name); it != runTime.end() && !it->second.empty()) texts = it->second;
      const sd::Rect box = rt->canvasRect();
      const std::string scene = label->text;
      sd::Rect ink{box.x + box.width / 2, box.y + box.height / 2, 0, 0};
      for (const std::string& t : texts) {
        label->text = t;
        const sd::Rect b = sd::LayoutText(*label, {box.width, box.height}).bounds;
        const float x0 = std::min(ink.x, box.x + b.x), y0 = std::min(ink.y, box.y + b.y);
        const float x1 = std::max(ink.xMax(), box.x + b.xMax()), y1 = std::max(ink.yMax(), box.y + b.yMax());
        ink = {x0, y0, x1 - x0, y1 - y0};
      }
      label->text = scene;
      const float f = rt->scaleFactor();
      return sd::Rect{ink.x * f, ink.y * f, ink.width * f, ink.height * f};
    };
    ASSERT_GT(controls.size(), 30u);
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j) {
        sd::GameObject &a = *controls[i], &b = *controls[j];
        if (Panel(a) != Panel(b) || Under(a, b) || Under(b, a)) continue;
        // Boxes of one size within three pixels are the same place (a label's shadow too).
        const sd::Rect ba = a.GetComponent<sd::RectTransform>()->worldRect();
        const sd::Rect bb = b.GetComponent<sd::RectTransform>()->worldRect();
        const bool same = std::abs(ba.x - bb.x) < 3 && std::abs(ba.y - bb.y) < 3 &&
                          std::abs(ba.width - bb.width) < 0.5f && std::abs(ba.height - bb.height) < 0.5f;
        // A label's room is its whole line, with the empty space under the baseline: a few pixels
        // of that may touch a neighbour.
        auto inner = [](const sd::Rect& r) { return sd::Rect{r.x + 2, r.y + 2, r.width - 4, r.height - 4}; };
        const sd::Rect ra = room(a), rb = room(b);
        EXPECT_TRUE(same || !Overlap(inner(ra), inner(rb)))
            << a.path() << " " << Describe(ra) << " covers " << b.path() << " " << Describe(rb);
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

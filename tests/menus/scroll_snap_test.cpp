// Paged scroll views: the page layout, snapping after drags, the buttons, the indicators and the
// page label.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/menus/ScrollSnapRect.h"

namespace {

using nlohmann::json;

// Each test builds its own scene from JSON. The helpers look objects up by path on every call and
// keep no pointers, so they still work after a test clears the world and builds again, as the
// swipe test does for each of its cases.
class Pager : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::ResetAll(); }

  // A 400-wide scroll view with `pages` pages and `icons` page indicators; `extra` goes into the
  // ScrollSnapRect.
  void Build(int pages, int icons, json extra = json::object(), bool horizontal = true,
             bool vertical = false) {
    json content = {{"name", "Content"},
                    {"components", {{{"type", "RectTransform"}, {"sizeDelta", {400, 300}}}}},
                    {"children", json::array()}};
    for (int i = 0; i < pages; ++i)
      content["children"].push_back(
          {{"name", "Page" + std::to_string(i)},
           {"components", {{{"type", "RectTransform"}, {"sizeDelta", {400, 300}}}, {{"type", "Image"}}}}});
    json dots = {
        {"name", "Dots"}, {"components", {{{"type", "RectTransform"}}}}, {"children", json::array()}};
    for (int i = 0; i < icons; ++i)
      dots["children"].push_back(
          {{"name", "Dot" + std::to_string(i)},
           {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}, {"sprite", "ui/ring"}}}}});
    // The icons, label and buttons are given as scene paths, so they have to match the object
    // names used in the scene below.
    json snap = {{"type", "ScrollSnapRect"},    {"unselectedPage", "ui/ring"},
                 {"selectedPage", "ui/circle"}, {"pageSelectionIcons", "Canvas/Dots"},
                 {"numPage", "Canvas/Label"},   {"prevButton", "Canvas/Prev"},
                 {"nextButton", "Canvas/Next"}};
    // Merged last, so a key in `extra` replaces a default of the same name or adds a new one, such
    // as `startingPage`.
    snap.update(extra);
    json scene = {
        {"objects",
         {{{"name", "Canvas"},
           {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}, {{"type", "CanvasScaler"}}}},
           {"children",
            {{{"name", "View"},
              {"components",
               {{{"type", "RectTransform"}, {"sizeDelta", {400, 300}}},
                {{"type", "Image"}},
                {{"type", "Mask"}},
                {{"type", "ScrollRect"},
                 {"content", "Canvas/View/Content"},
                 {"horizontal", horizontal},
                 {"vertical", vertical},
                 {"inertia", false},
                 {"movementType", "Unrestricted"}},
                snap}},
              {"children", {content}}},
             dots,
             {{"name", "Label"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}},
             {{"name", "Prev"},
              {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "Button"}}}}},
             {{"name", "Next"},
              {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "Button"}}}}}}}}}}};
    auto r = sd::SceneLoader::LoadFromJson(scene);
    // A failed ASSERT in a helper returns from the helper only; the test that called Build carries
    // on and will then fail on missing objects.
    ASSERT_TRUE(r.ok) << r.message();
    Frame();  // the first frame lays the pages out
  }
  void Frame(double dt = 1.0 / 60) { sd::World::Get().Step(dt); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  ScrollSnapRect& snap() { return *sd::World::Get().Find("Canvas/View")->GetComponent<ScrollSnapRect>(); }
  sd::RectTransform& content() {
    return *sd::World::Get().Find("Canvas/View/Content")->GetComponent<sd::RectTransform>();
  }
  sd::Vector2 At() { return content().anchoredPosition; }
  std::string Label() { return sd::World::Get().Find("Canvas/Label")->GetComponent<sd::Text>()->text; }
  std::string Dot(int i) {
    return sd::World::Get()
        .Find("Canvas/Dots/Dot" + std::to_string(i))
        ->GetComponent<sd::Image>()
        ->sprite->name;
  }
  // A drag of the content by `dx` units that takes `seconds`: begin, first drag, the content
  // moved, then the end.
  void Drag(float dx, double seconds) {
    sd::PointerEventData e;
    snap().OnBeginDrag(e);
    snap().OnDrag(e);
    // One long step stands for the whole duration of the drag, so the time between begin and end
    // is `seconds`.
    Frame(seconds);
    // The events go to the ScrollSnapRect alone, so the content has to be moved by hand, as the
    // scroll view would do under a real pointer.
    content().anchoredPosition.x += dx;
    snap().OnDrag(e);
    snap().OnEndDrag(e);
  }
  // Stops after 300 frames, five seconds at the default step, so a glide that never ends shows up
  // as a failed check and not as a hang.
  void Settle() {
    for (int i = 0; i < 300 && snap().gliding(); ++i) Frame();
  }
};

TEST_F(Pager, LaysThePagesOutSideBySideAroundTheContentsCentre) {
  Build(3, 3);
  // Runs the layout a second time, on its own. Three pages of 400 make the content 1200 wide and
  // the layout puts it at half of that, 600, whereas Build had already left it on page 0 at 400.
  // The list of positions is rebuilt, not extended: it still has three entries.
  snap().SetPagePositions();
  EXPECT_EQ(content().sizeDelta, sd::Vector2(1200, 0));
  EXPECT_EQ(At(), sd::Vector2(600, 0));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(sd::World::Get()
                  .Find("Canvas/View/Content/Page" + std::to_string(i))
                  ->GetComponent<sd::RectTransform>()
                  ->anchoredPosition,
              sd::Vector2(-400 + 400 * i, 0));
  // A page is shown when the content moves by the opposite of the page's own offset: page 0 sits
  // at -400, so its content position is 400.
  EXPECT_EQ(snap().pagePositions(), (std::vector<sd::Vector2>{{400, 0}, {0, 0}, {-400, 0}}));
}

TEST_F(Pager, VerticalPagesRunTopDown) {
  Build(2, 2, json::object(), false, true);
  // Two pages of 300 stack to 600, with their centres at 150 and -150 from the top. The content
  // positions are the opposites, so the first page is at -150.
  EXPECT_EQ(snap().pagePositions(), (std::vector<sd::Vector2>{{0, -150}, {0, 150}}));
  EXPECT_EQ(At(), sd::Vector2(0, -150));
}

TEST_F(Pager, AShortFastSwipeMovesOnePageAndOtherDragsSettleOnTheNearest) {
  // Traced from 400, with the pages at 400, 0 and -400: -150 leaves the content at 250, nearest to
  // page 0, so only a swipe reaches page 1. -650 leaves it at -250, nearest to page 2. -200 leaves
  // it at 200, halfway, and the tie goes to the earlier page. A quick swipe right has no page
  // before 0 to go to and stays.
  struct Case {
    float dx;
    double seconds;
    int page;
  };
  // From page 0 (content at 400): 150 units left quickly is a swipe; slowly, or as far as a whole
  // page and more, the nearest page wins.
  for (Case c :
       {Case{-150, 0.2, 1}, Case{-150, 0.4, 0}, Case{-650, 0.2, 2}, Case{-200, 1.0, 0}, Case{150, 0.2, 0}}) {
    // SetUp runs once per test, not once per case, so the previous case's canvas is cleared here.
    sd::FreshStart();
    Build(3, 3);
    Drag(c.dx, c.seconds);
    // Checked before the glide: the current page changes when the drag ends, not when the content
    // arrives.
    EXPECT_EQ(snap().currentPage(), c.page) << c.dx << " in " << c.seconds;
    Settle();
    EXPECT_EQ(At(), snap().pagePositions()[static_cast<size_t>(c.page)]) << "snapped exactly";
  }
}

TEST_F(Pager, GlidesEaseInWithGameTimeAndStandStillWhileItIsFrozen) {
  Build(3, 3);
  snap().LerpToPage(2);
  Frame();
  const float after = At().x;
  EXPECT_LT(after, 400);
  EXPECT_GT(after, -400);
  // The glide runs on scaled time, so with a scale of 0 five more frames must not move the content
  // at all; the comparison is therefore exact.
  sd::Time::setTimeScale(0);
  Frames(5);
  EXPECT_EQ(At().x, after);
  sd::Time::setTimeScale(1);
  Settle();
  EXPECT_EQ(At(), sd::Vector2(-400, 0));
  EXPECT_EQ(Dot(2), "ui/circle");
  EXPECT_EQ(Dot(0), "ui/ring");
}

TEST_F(Pager, NextOnTheLastPageStaysThereAndTheButtonsPage) {
  Build(3, 3);
  auto* prev = sd::World::Get().Find("Canvas/Prev")->GetComponent<sd::Button>();
  auto* next = sd::World::Get().Find("Canvas/Next")->GetComponent<sd::Button>();
  EXPECT_EQ(Label(), "1/3");
  EXPECT_FALSE(prev->interactable) << "nothing before the first page";
  EXPECT_TRUE(next->interactable);
  // The page, label and buttons are read without a frame in between, so a press has to update them
  // at once.
  next->Press();
  EXPECT_EQ(snap().currentPage(), 1);
  EXPECT_EQ(Label(), "2/3");
  EXPECT_TRUE(prev->interactable);
  snap().NextScreen();
  // The first call goes from page 1 to 2; this one has no page left and must neither wrap round
  // nor run past the end.
  snap().NextScreen();
  EXPECT_EQ(snap().currentPage(), 2);
  EXPECT_EQ(Label(), "3/3");
  EXPECT_FALSE(next->interactable) << "nothing after the last page";
  prev->Press();
  EXPECT_EQ(Label(), "2/3");
  EXPECT_TRUE(next->interactable);
}

TEST_F(Pager, AStartingPagePastTheEndStartsOnTheLastWithItsIndicator) {
  // Only indexes 0 to 2 exist, so 5 is clamped to 2, whose content position is -400.
  Build(3, 3, {{"startingPage", 5}});
  EXPECT_EQ(snap().currentPage(), 2);
  EXPECT_EQ(At(), sd::Vector2(-400, 0));
  EXPECT_EQ(Label(), "3/3");
  EXPECT_EQ(Dot(2), "ui/circle");
  EXPECT_EQ(Dot(1), "ui/ring");
}

TEST_F(Pager, IndicatorsThatDoNotMatchThePagesAreLeftAloneWithAWarning) {
  // The capture has to exist before Build, because the warning is logged while the scene is built
  // and laid out.
  sd::LogCapture log;
  Build(3, 4);
  EXPECT_TRUE(log.contains("Different count of pages and selection icons - will not show page selection"));
  EXPECT_FALSE(snap().showPageSelection());
  snap().NextScreen();
  Settle();
  EXPECT_EQ(snap().currentPage(), 1);
  // The dots are built with the ring sprite, so a single circle would show that an indicator had
  // been touched after the page change.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Dot(i), "ui/ring");
}

TEST_F(Pager, ScrollingBothWaysOrNeitherFallsBackToHorizontalWithAWarning) {
  sd::LogCapture log;
  Build(2, 2, json::object(), true, true);
  EXPECT_TRUE(log.contains("Confusing setting of horizontal/vertical direction. Default set to horizontal."));
  // Two pages side by side are 800 wide, so the first has its centre at -200 and the content goes
  // to 200. A vertical layout would have given a y offset instead.
  EXPECT_EQ(snap().pagePositions()[0], sd::Vector2(200, 0));
}

}  // namespace

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "tests/ui/UiFixture.h"

namespace sd::test {

// Records the drag events its object receives, with the pointer and content positions then.
class DragRecorder : public Behaviour, public DragHandler {
  SD_COMPONENT(DragRecorder)

 public:
  struct Event {
    std::string kind;
    Vector2 pointer;
    float contentX;
  };
  std::vector<Event> events;
  Ref<RectTransform> content;
  void OnBeginDrag(const PointerEventData& e) override { Note("begin", e); }
  void OnDrag(const PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(const PointerEventData& e) override { Note("end", e); }

 private:
  void Note(const char* kind, const PointerEventData& e) {
    events.push_back({kind, e.position, content ? content->anchoredPosition.x : 0});
  }
};
SD_REGISTER_COMPONENT_BASE(DragRecorder, Behaviour)
void DragRecorder::Register(TypeBuilder<DragRecorder>&) {}

namespace {

class ScrollTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // A 400-wide viewport over a 1200-wide row of three pages, scrolling sideways only.
    view = Widget("pages", canvas, {100, 500}, {400, 300});
    view->AddComponent<Mask>();
    scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    recorder = view->AddComponent<DragRecorder>();
    GameObject* c = Widget("content", view, {0, 0}, {1200, 300}, false);
    content = c->GetComponent<RectTransform>();
    scroll->content = content;
    recorder->content = content;
    item = Widget("item", c, {20, 20}, {100, 100})->AddComponent<Button>();
    item->onClick.AddListener([this] { ++clicks; });
  }
  GameObject* view = nullptr;
  ScrollRect* scroll = nullptr;
  DragRecorder* recorder = nullptr;
  RectTransform* content = nullptr;
  Button* item = nullptr;
  int clicks = 0;
};

TEST_F(ScrollTest, DragEventsArriveInOrderOnceBeyondTheThreshold) {
  Down({450, 600});
  MoveTo({445, 603});  // under 10 px: no drag yet
  EXPECT_TRUE(recorder->events.empty());
  MoveTo({430, 600});
  MoveTo({330, 640});
  Up({300, 640});
  const auto& ev = recorder->events;
  ASSERT_EQ(ev.size(), 5u);
  const char* kinds[] = {"begin", "drag", "drag", "drag", "end"};
  const float xs[] = {430, 430, 330, 300, 300};
  for (size_t i = 0; i < ev.size(); ++i) {
    EXPECT_EQ(ev[i].kind, kinds[i]) << i;
    EXPECT_EQ(ev[i].pointer.x, xs[i]) << i;
  }
  // The scroll view (first on the object) has moved the content before the pager sees it:
  // horizontally by the pointer's travel since the drag began, not vertically.
  EXPECT_FLOAT_EQ(ev[1].contentX, 0);
  EXPECT_FLOAT_EQ(ev[2].contentX, -100);
  EXPECT_FLOAT_EQ(ev[4].contentX, -130);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
}

TEST_F(ScrollTest, DragStartedOnAnItemScrollsAndCancelsTheClick) {
  Down({150, 550});    // on the item button
  MoveTo({138, 550});  // the drag begins here
  MoveTo({100, 550});
  Up({100, 550});
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(recorder->events.back().contentX, -38);
  scroll->StopMovement();
  Tap({150, 550});  // a plain tap on the moved item still clicks
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, ClampedContentStopsAtItsEdges) {
  Down({450, 600});
  MoveTo({470, 600});
  MoveTo({700, 600});  // dragging the first page right: the left edge holds
  EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0);
  MoveTo({450 - 1500, 600});
  EXPECT_FLOAT_EQ(content->anchoredPosition.x, -800);  // the last page fills the view
  Up({450 - 1500, 600});
}

TEST_F(ScrollTest, ContentGlidesAfterReleaseAndSlowsDown) {
  Down({450, 600});
  for (int i = 1; i <= 6; ++i) MoveTo({450.0f - 15 * i, 600});
  Up({450 - 90, 600});
  const float released = content->anchoredPosition.x;
  EXPECT_LT(scroll->velocity().x, 0);
  Frame();
  const float step1 = content->anchoredPosition.x - released;
  Frame();
  const float step2 = content->anchoredPosition.x - released - step1;
  EXPECT_LT(step1, 0);
  EXPECT_LT(step2, 0);
  EXPECT_LT(std::fabs(step2), std::fabs(step1));
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
  scroll->inertia = false;
  Down({450, 600});
  for (int i = 1; i <= 3; ++i) MoveTo({450.0f + 15 * i, 600});
  Up({450 + 45, 600});
  const float stopped = content->anchoredPosition.x;
  Frame();
  EXPECT_FLOAT_EQ(content->anchoredPosition.x, stopped);
}

}  // namespace
}  // namespace sd::test

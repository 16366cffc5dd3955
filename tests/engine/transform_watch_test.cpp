// Transforms that report their changes to a watch: what each change reports, once per arming,
// and the end of a watched transform.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/runtime/StandardSystems.h"

namespace sdtest {
namespace {

using sd::TransformWatch;

TEST(TransformWatch, ReportsTheFirstChangeOfAnArmedKindOnly) {
  // `change` gets the watched transform and a second one, which the case of the new parent uses.
  // For cases with no report, `kind` is not looked at.
  struct Case {
    const char* what;
    std::uint8_t armed;
    std::function<void(sd::Transform&, sd::Transform&)> change;
    int reports;  // 0 or 1
    std::uint8_t kind;
  };
  // The kinds are flags and can be armed together. Moving, scaling and changing the parent all
  // count as a shift; only rotation counts as a turn.
  const Case cases[] = {
      {"turn", TransformWatch::kTurn,
       [](sd::Transform& t, sd::Transform&) {
         t.Rotate({0, 10, 0});
       },
       1, TransformWatch::kTurn},
      {"turn, armed for shifts", TransformWatch::kShift,
       [](sd::Transform& t, sd::Transform&) {
         t.setLocalRotation(sd::math::Euler({0, 10, 0}));
       },
       0, 0},
      {"move", TransformWatch::kShift,
       [](sd::Transform& t, sd::Transform&) {
         t.setLocalPosition({1, 0, 0});
       },
       1, TransformWatch::kShift},
      {"move, armed for turns", TransformWatch::kTurn,
       [](sd::Transform& t, sd::Transform&) {
         t.setLocalPosition({1, 0, 0});
       },
       0, 0},
      {"stretch", TransformWatch::kShift,
       [](sd::Transform& t, sd::Transform&) {
         t.setLocalScale({2, 1, 1});
       },
       1, TransformWatch::kShift},
      {"new parent", TransformWatch::kShift,
       [](sd::Transform& t, sd::Transform& other) { t.SetParent(&other, false); }, 1, TransformWatch::kShift},
      {"a move within the leash", TransformWatch::kShift,
       [](sd::Transform& t, sd::Transform&) {
         t.Leash({0, 0, 0}, 2);
         t.setLocalPosition({0, 1.9f, 0});
       },
       0, 0},
      {"a move past the leash", TransformWatch::kShift,
       [](sd::Transform& t, sd::Transform&) {
         // The leash allows a distance of 2 around the origin. The move to 1.9 stays inside and
         // uses up nothing, so the move to 2.1 can still make the one report.
         t.Leash({0, 0, 0}, 2);
         t.setLocalPosition({0, 1.9f, 0});
         t.setLocalPosition({0, 2.1f, 0});
       },
       1, TransformWatch::kShift},
      {"a stretch within the leash", TransformWatch::kShift,
       [](sd::Transform& t, sd::Transform&) {
         // A leash excuses changes of position only, so scaling reports even though the object has
         // not moved.
         t.Leash({0, 0, 0}, 2);
         t.setLocalScale({2, 2, 2});
       },
       1, TransformWatch::kShift},
      {"the same value", TransformWatch::kShift | TransformWatch::kTurn,
       [](sd::Transform& t, sd::Transform&) { t.setLocalPosition(t.localPosition()); }, 0, 0},
      {"a move then a turn: the move only, once", TransformWatch::kShift | TransformWatch::kTurn,
       [](sd::Transform& t, sd::Transform&) {
         // The first change uses up the whole arming, including the kind that did not occur. The
         // turn and the second move therefore go unreported.
         t.setLocalPosition({1, 0, 0});
         t.setLocalRotation(sd::math::Euler({0, 10, 0}));
         t.setLocalPosition({2, 0, 0});
       },
       1, TransformWatch::kShift},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sd::FreshStart();
    sd::GameObject* o = sd::World::Get().CreateObject("o");
    sd::GameObject* other = sd::World::Get().CreateObject("other");
    TransformWatch watch;
    // The slot number is chosen by the caller and comes back in each report, so one watch can tell
    // several transforms apart.
    ASSERT_TRUE(o->transform().Watch(watch, 7));
    o->transform().Arm(c.armed);
    c.change(o->transform(), other->transform());
    ASSERT_EQ(static_cast<int>(watch.reports.size()), c.reports);
    if (c.reports) {
      EXPECT_EQ(watch.reports[0].slot, 7u);
      EXPECT_EQ(watch.reports[0].kind, c.kind);
    }
    // The watch lives for this pass only and a watched transform reports its end, so the tie is
    // cut before the reset frees the objects.
    o->transform().Unwatch();
    sd::ResetAll();
  }
}

TEST(TransformWatch, OneWatchATransformAndItsEndReportedArmedOrNot) {
  sd::FreshStart();
  sd::GameObject* o = sd::World::Get().CreateObject("o");
  TransformWatch watch, other;
  ASSERT_TRUE(o->transform().Watch(watch, 3));
  // A transform has one watch at a time. The second is refused, the first keeps its slot, and
  // WatchSlot answers -1 for a watch that is not attached.
  EXPECT_FALSE(o->transform().Watch(other, 4));
  EXPECT_EQ(o->transform().WatchSlot(watch), 3);
  EXPECT_EQ(o->transform().WatchSlot(other), -1);
  o->transform().Arm(TransformWatch::kShift);
  o->transform().setLocalPosition({1, 0, 0});
  o->transform().setLocalPosition({2, 0, 0});  // quiet until armed again
  ASSERT_EQ(watch.reports.size(), 1u);
  // The first move has used up the arming, yet the end must still be reported, because the watch
  // would otherwise keep a slot for a transform that is gone. The report is checked after the
  // reset that frees the object.
  sd::World::Get().DestroyImmediate(o);
  sd::ResetAll();  // frees what was destroyed
  ASSERT_EQ(watch.reports.size(), 2u);
  EXPECT_EQ(watch.reports[1].slot, 3u);
  EXPECT_EQ(watch.reports[1].kind, TransformWatch::kGone);
  EXPECT_TRUE(other.reports.empty());

  // Unwatched, a transform's end tells nobody.
  sd::FreshStart();
  sd::GameObject* p = sd::World::Get().CreateObject("p");
  // `other` was refused earlier and is still empty, so it can serve again here. A report in it
  // after the reset could come only from p.
  ASSERT_TRUE(p->transform().Watch(other, 1));
  p->transform().Unwatch();
  sd::ResetAll();
  EXPECT_TRUE(other.reports.empty());
}

}  // namespace
}  // namespace sdtest

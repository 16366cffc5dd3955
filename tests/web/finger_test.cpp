// The web page's finger: which touch is the finger, and short taps between two frames.
#include "apps/web/Finger.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using sd::web::Finger;

// The position defaults to the origin because the table cases compare only the down state; the id
// alone decides which touch an event is about.
Finger::Touch T(long id, float x = 0, float y = 0) { return {id, {x, y}}; }

struct FingerCase {
  const char* name;
  // Events between samples: each inner list runs before one Sample.
  std::vector<std::vector<std::function<void(Finger&)>>> frames;
  // Needs one entry for each inner list in frames, empty ones included, since the whole vectors
  // are compared and a length mismatch fails too.
  std::vector<bool> down;  // the sampled state after each frame
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FingerCase; without it a failing case is printed as raw bytes.
void PrintTo(const FingerCase& c, std::ostream* os) { *os << c.name; }

class FingerTest : public ::testing::TestWithParam<FingerCase> {};

// The list is captured by value because the returned event is stored in a case and runs long after
// this call has ended.
auto Start(std::vector<Finger::Touch> t) {
  return [t](Finger& f) { f.TouchStart(t); };
}
auto Move(std::vector<Finger::Touch> t) {
  return [t](Finger& f) { f.TouchMove(t); };
}
auto End(std::vector<Finger::Touch> t) {
  return [t](Finger& f) { f.TouchEnd(t); };
}
auto MouseDown() {
  return [](Finger& f) { f.MouseDown({5, 5}); };
}
auto MouseUp() {
  return [](Finger& f) { f.MouseUp({5, 5}); };
}
auto Key(bool down) {
  return [down](Finger& f) { f.Key(down); };
}

// An empty frame lets a held-back change come out. In LiftAndPressBetweenTwoFrames the second
// frame ends touch 1 and starts touch 2, yet samples as up; the new press shows only in the third,
// which has no events. Case names become part of the test names, so they must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Sequences, FingerTest,
    ::testing::Values(
        FingerCase{"HoldAndLift", {{Start({T(1)})}, {}, {End({T(1)})}, {}}, {true, true, false, false}},
        FingerCase{"TapBetweenTwoFrames", {{Start({T(1)}), End({T(1)})}, {}, {}}, {true, false, false}},
        FingerCase{"LiftAndPressBetweenTwoFrames",
                   {{Start({T(1)})}, {End({T(1)}), Start({T(2)})}, {}, {}},
                   {true, false, true, true}},
        FingerCase{"SecondTouchIsIgnored",
                   {{Start({T(1)})}, {Start({T(2)})}, {End({T(2)})}, {End({T(1)})}},
                   {true, true, true, false}},
        FingerCase{"TwoTouchesAtOnceTheFirstListedIsTheFinger",
                   {{Start({T(4), T(5)})}, {End({T(5)})}, {End({T(4)})}},
                   {true, true, false}},
        FingerCase{"ATouchLeftOverWhenTheFingerLiftsIsNoFinger",
                   {{Start({T(1)}), Start({T(2)})}, {End({T(1)})}, {Move({T(2, 9, 9)})}, {Start({T(3)})}},
                   {true, false, false, true}},
        FingerCase{"MouseWhileTouchingIsIgnored",
                   {{Start({T(1)})}, {MouseDown()}, {End({T(1)})}, {MouseUp()}},
                   {true, true, false, false}},
        FingerCase{"MouseAndSpaceBar",
                   {{MouseDown()}, {MouseUp()}, {Key(true)}, {Start({T(1)})}, {Key(false)}},
                   {true, false, true, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(FingerTest, SamplesOneChangeAFrame) {
  Finger finger;
  std::vector<bool> got;
  for (const auto& frame : GetParam().frames) {
    for (const auto& event : frame) event(finger);
    // Sample exactly once a frame: the call itself moves on to the next waiting change, so an
    // extra one would swallow a state the case expects.
    got.push_back(finger.Sample().down);
  }
  EXPECT_EQ(got, GetParam().down);
}

TEST(Finger, FollowsOnlyItsOwnTouchAndKeepsWhereATapWas) {
  Finger finger;
  finger.TouchStart({T(1, 10, 20)});
  finger.TouchStart({T(2, 300, 300)});
  // Touch 2 is listed first on purpose: code that took the first entry instead of matching the id
  // would report (310, 310).
  finger.TouchMove({T(2, 310, 310), T(1, 15, 25)});
  auto s = finger.Sample();
  EXPECT_TRUE(s.down);
  EXPECT_EQ(s.position, sd::Vector2(15, 25));

  // Three changes now wait with no sample between them: lift, press, lift. The three samples below
  // must return them one by one, each of the first two with its own position.
  finger.TouchEnd({T(1, 16, 26)});
  finger.TouchStart({T(3, 40, 50)});
  finger.TouchEnd({T(3, 41, 51)});
  s = finger.Sample();
  EXPECT_FALSE(s.down);
  EXPECT_EQ(s.position, sd::Vector2(16, 26)) << "the release happened where the finger lifted";
  s = finger.Sample();
  EXPECT_TRUE(s.down);
  EXPECT_EQ(s.position, sd::Vector2(40, 50)) << "a tap is pressed where it began";
  s = finger.Sample();
  EXPECT_FALSE(s.down);
}

}  // namespace

/*
 * Tests when coroutines resume and what ends them. Outer waits in game or real time and then
 * awaits Inner, which waits one frame; both write the current frame number into a Trace, and the
 * tests compare those numbers. The fixture gives a fresh engine and a probe that owns the
 * routines, and Run steps the world in frames of 0.1 s.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/runtime/StandardSystems.h"
#include "tests/engine/probe.h"

namespace {

using sdtest::CoreProbe;

struct Trace {
  std::vector<std::pair<std::string, long long>> marks;
  void Mark(const std::string& m) { marks.emplace_back(m, sd::Time::frameCount()); }
};

// The routine keeps a reference to the trace across its waits, so the Trace must outlive it.
sd::Routine Inner(Trace& t) {
  t.Mark("inner-start");
  co_await sd::NextFrame();
  t.Mark("inner-end");
}

sd::Routine Outer(Trace& t, double wait, bool realTime) {
  t.Mark("start");
  if (realTime)
    co_await sd::WaitForSecondsRealtime(wait);
  else
    co_await sd::WaitForSeconds(wait);
  t.Mark("waited");
  co_await Inner(t);
  t.Mark("end");
}

class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::FreshStart();
    probe = sd::World::Get().CreateObject("owner")->AddComponent<CoreProbe>();
  }
  void TearDown() override { sd::ResetAll(); }
  // Returns the first mark with that name, or -1 if it was not reached, which cannot be mistaken
  // for a frame number.
  long long FrameOf(const std::string& m) const {
    for (auto& [name, frame] : trace.marks)
      if (name == m) return frame;
    return -1;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) sd::World::Get().Step(0.1);
  }
  CoreProbe* probe = nullptr;
  Trace trace;
};

TEST_F(Routines, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
  struct Case {
    float scale;
    bool realTime;
    long long waitedAt;  // frame at which a 1 s wait ends with 0.1 s frames
  };
  for (const Case& c : {Case{1, false, 10}, Case{0.5f, false, 20}, Case{0, false, -1}, Case{0, true, 10}}) {
    // Called by hand so that each case starts at frame 0 with a new probe; the frame numbers in
    // the table depend on it.
    SetUp();
    trace = {};
    sd::Time::setTimeScale(c.scale);
    // Ten additions of 0.1 come out just below 1.0 in floating point. Taking 1e-9 off the wait
    // lets it end at frame 10 instead of 11.
    probe->StartCoroutine(Outer(trace, 1.0 - 1e-9, c.realTime));
    EXPECT_EQ(FrameOf("start"), 0) << "runs at once, inside StartCoroutine";
    Run(25);
    EXPECT_EQ(FrameOf("waited"), c.waitedAt) << "scale " << c.scale << " real " << c.realTime;
    if (c.waitedAt > 0) {
      EXPECT_EQ(FrameOf("inner-start"), c.waitedAt);
      // Awaiting Inner starts it in the same frame. Its NextFrame costs one frame, and Outer goes
      // on in the frame in which Inner ends.
      EXPECT_EQ(FrameOf("inner-end"), c.waitedAt + 1);
      EXPECT_EQ(FrameOf("end"), c.waitedAt + 1);
    }
  }
}

TEST_F(Routines, DeactivatingOrDestroyingTheOwnerStopsItsRoutines) {
  // 0.15 s needs two frames of 0.1 s, so five frames would be ample if the routine were still
  // running.
  probe->StartCoroutine(Outer(trace, 0.15, false));
  probe->gameObject().SetActive(false);
  Run(5);
  EXPECT_EQ(FrameOf("waited"), -1);
  probe->gameObject().SetActive(true);  // reactivation does not resume it
  Run(5);
  EXPECT_EQ(FrameOf("waited"), -1);

  probe->StartCoroutine(Outer(trace, 0.15, false));
  sd::World::Get().Destroy(&probe->gameObject());
  Run(5);
  EXPECT_EQ(FrameOf("waited"), -1);
  EXPECT_EQ(sd::World::Get().routineCount(), 0u);

  // Disabling only the component does not stop its routines.
  auto* p2 = sd::World::Get().CreateObject("p2")->AddComponent<CoreProbe>();
  p2->StartCoroutine(Outer(trace, 0.15, false));
  p2->setEnabled(false);
  Run(3);
  // The two stopped routines wrote to the same trace but left just "start" marks, so this "waited"
  // can come from p2 alone.
  EXPECT_GT(FrameOf("waited"), 0);
}

TEST_F(Routines, StopCoroutineEndsOneRoutine) {
  int a = probe->StartCoroutine(Outer(trace, 0.15, false));
  Trace other;
  probe->StartCoroutine(Outer(other, 0.15, false));
  // Both routines belong to the same probe, so the number returned by StartCoroutine must pick out
  // one of them.
  probe->StopCoroutine(a);
  Run(5);
  EXPECT_EQ(FrameOf("waited"), -1);
  EXPECT_EQ(other.marks.back().first, "end");
}

}  // namespace

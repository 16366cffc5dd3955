// Work posted from other threads runs on the main thread, in order, after the next input sample.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"
#include "engine/core/Reset.h"
#include "engine/runtime/StandardSystems.h"

namespace {

struct Record {
  int thread;
  int seq;
  bool onMain;
  bool pointerHeld;
};
std::vector<Record> records;  // written only by tasks, which run on the main thread

void Note(int thread, int seq) {
  records.push_back({thread, seq, sd::MainThread::IsCurrent(), sd::Input::rawHeld()});
}

// Numbers, texts and the structs that opt in may cross threads; nothing else may, however plain it
// looks: a pointer or a view inside a struct is as stale as one passed on its own.
template <class V>
concept Postable = requires(V v) {
  sd::MainThread::Post([](V) {}, v);
};
struct Score {
  int points;
  std::string by;
  SD_CROSSES_THREADS(Score)
};
struct HoldsObject {
  sd::GameObject* object;
};
struct HoldsView {
  std::string_view text;
};
struct ScoreWithObject : Score {
  sd::GameObject* object;
};
enum class Outcome { Shown, Failed };
static_assert(Postable<int> && Postable<std::string> && Postable<float> && Postable<Outcome> &&
              Postable<Score>);
static_assert(!Postable<sd::GameObject*>, "a pointer may be gone by the time the task runs");
static_assert(!Postable<sd::Ref<sd::GameObject>>, "so may the object behind a handle");
static_assert(!Postable<std::string_view> && !Postable<const char*>, "and the text behind a view");
static_assert(!Postable<HoldsObject>, "a trivially copyable struct holding a pointer");
static_assert(!Postable<HoldsView>, "a trivially copyable struct holding a view");
static_assert(!Postable<ScoreWithObject>, "a struct that adds to one that opted in");

class MainThreadQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::FreshStart();
    records.clear();
  }
  void TearDown() override { sd::ResetAll(); }
};

TEST_F(MainThreadQueue, TasksFromManyThreadsRunOnTheMainThreadInTheirOrder) {
  constexpr int kThreads = 6, kEach = 400;
  sd::World::Get().Step(1.0 / 60);  // the thread that steps the world is the main thread
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &go] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) sd::MainThread::Post(&Note, t, i);
    });
  go = true;
  // Frames run while the threads post: every task runs in some frame after it was posted.
  for (int frame = 0; frame < 1000000 && records.size() < static_cast<size_t>(kThreads * kEach); ++frame) {
    sd::World::Get().Step(1.0 / 60);
    std::this_thread::yield();
  }
  for (auto& th : threads) th.join();
  sd::World::Get().Step(1.0 / 60);
  ASSERT_EQ(records.size(), static_cast<size_t>(kThreads * kEach));
  std::vector<int> next(kThreads, 0);
  for (const Record& r : records) {
    EXPECT_TRUE(r.onMain);
    EXPECT_EQ(r.seq, next[static_cast<size_t>(r.thread)]++) << "thread " << r.thread << " out of order";
  }
}

TEST_F(MainThreadQueue, ATaskRunsInTheNextFrameAfterItsInputSample) {
  sd::World::Get().Step(1.0 / 60);
  std::thread([] { sd::MainThread::Post(&Note, 0, 0); }).join();
  EXPECT_TRUE(records.empty()) << "nothing runs before a frame";
  sd::Input::SetPointerDown(true);
  sd::World::Get().Step(1.0 / 60);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].pointerHeld) << "the task sees this frame's input";
}

TEST_F(MainThreadQueue, TasksPostedByATaskWaitForTheNextFrameAndResetDropsWaitingOnes) {
  sd::World::Get().Step(1.0 / 60);
  sd::MainThread::Post(
      [](int n) {
        Note(0, n);
        sd::MainThread::Post(&Note, 0, n + 1);
      },
      0);
  sd::World::Get().Step(1.0 / 60);
  EXPECT_EQ(records.size(), 1u);
  sd::World::Get().Step(1.0 / 60);
  EXPECT_EQ(records.size(), 2u);
  sd::MainThread::Post(&Note, 0, 9);
  sd::ResetAll();
  EXPECT_EQ(sd::MainThread::pending(), 0u);
}

TEST(LogThreads, LinesFromManyThreadsReachTheSinksWhole) {
  sd::ResetAll();
  std::mutex m;
  std::vector<std::string> lines;
  const int sink = sd::Log::AddSink([&](sd::LogLevel, std::string_view text) {
    std::lock_guard<std::mutex> lock(m);
    lines.emplace_back(text);
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) sd::Log::Info("thread {} line {}", t, i);
    });
  // Sinks come and go while the threads write.
  for (int i = 0; i < 50; ++i) sd::Log::RemoveSink(sd::Log::AddSink([](sd::LogLevel, std::string_view) {}));
  for (auto& th : threads) th.join();
  sd::Log::RemoveSink(sink);
  EXPECT_EQ(lines.size(), 800u);
  for (const std::string& l : lines) EXPECT_EQ(l.rfind("thread ", 0), 0u) << l;
}

}  // namespace

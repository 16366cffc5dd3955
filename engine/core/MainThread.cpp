/*
 * Collects tasks from any thread under a mutex and runs them in posting order on the thread that
 * calls RunPending.
 */
#include "engine/core/MainThread.h"

#include <atomic>
#include <mutex>

#include "engine/core/Reset.h"

namespace sd {

namespace {
struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> tasks;
  std::vector<std::function<void()>> running;  // reused between frames
  std::atomic<std::thread::id> main{};
};
Queue& queue() {
  static Queue q;
  return q;
}
}  // namespace

void MainThread::PostTask(std::function<void()> task) {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.tasks.push_back(std::move(task));
}

bool MainThread::IsCurrent() { return queue().main.load() == std::this_thread::get_id(); }

void MainThread::RunPending() {
  Queue& q = queue();
  // The first caller, at startup or after Reset, becomes the main thread.
  if (q.main.load() == std::thread::id{}) q.main.store(std::this_thread::get_id());
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.tasks.empty()) return;
    // Takes the whole batch at once, so tasks run without the lock and can post more without
    // deadlock; those land in `tasks` for the next call.
    q.running.swap(q.tasks);
  }
  for (auto& task : q.running) task();
  q.running.clear();
}

size_t MainThread::pending() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.tasks.size();
}

void MainThread::Reset() {
  Queue& q = queue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.tasks.clear();
  }
  q.main.store(std::thread::id{});
}

SD_ON_RESET(MainThread, ResetOrder::Engine, &MainThread::Reset)

}  // namespace sd

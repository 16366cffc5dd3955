// stickdash-soak: races back to back in one process, to show that nothing grows from one race to
// the next. Every 100 races it prints the resident memory and the heap in use; at the end the
// growth since the first report. Exit 1 when a race fails.
//
//   stickdash-soak [--races N]     (default 2000)
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "apps/common/play/Session.h"
#include "engine/core/Assets.h"

namespace {

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double HeapMb() { return static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
  long races = 2000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--races" && i + 1 < argc) {
      races = std::strtol(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: stickdash-soak [--races N]\n");
      return 2;
    }
  }
  if (races < 1) races = 1;
  std::string error;
  if (!sd::Assets::Locate("", error)) {
    std::fprintf(stderr, "stickdash-soak: %s\n", error.c_str());
    return 2;
  }
  const char* bots[] = {"smart", "hold", "idle"};
  const auto start = std::chrono::steady_clock::now();
  double firstRss = 0, firstHeap = 0, lastRss = 0, lastHeap = 0;
  for (long race = 1; race <= races; ++race) {
    sd::sim::Options o;
    o.start = 1;
    o.seed = static_cast<unsigned>(race);
    o.bot = bots[race % 3];
    o.script = "scripts/click_play.jsonl";
    o.maxSeconds = 40;
    std::ostringstream out, err;
    const int code = sd::sim::Run(o, out, err);
    if (code != 0) {
      std::fprintf(stderr, "stickdash-soak: race %ld (bot %s, seed %ld) ended with status %d:\n%s", race,
                   o.bot.c_str(), race, code, err.str().c_str());
      return 1;
    }
    if (race % 100 == 0 || race == races) {
      lastRss = ResidentMb();
      lastHeap = HeapMb();
      if (firstRss == 0) {
        firstRss = lastRss;
        firstHeap = lastHeap;
      }
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("races %5ld  resident %7.1f MB  heap in use %7.2f MB  %6.1f s\n", race, lastRss, lastHeap,
                  s);
      std::fflush(stdout);
    }
  }
  std::printf("growth since the first report: resident %+.1f MB, heap %+.2f MB\n", lastRss - firstRss,
              lastHeap - firstHeap);
  return 0;
}

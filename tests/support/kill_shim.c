// Preloaded into a program under test (LD_PRELOAD): kills the process with SIGKILL just before its
// n-th write, sync or truncation of a file whose path starts with a given prefix, so a test can
// stop a run at every step of a write to disk in turn. Set by the environment:
//   SD_KILL_PATH    the path prefix of the files watched (none: nothing is watched)
//   SD_KILL_AT      n, counted from 1 (0 or unset: never killed)
//   SD_KILL_REPORT  a file that gets the number of watched calls when the program exits normally
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static long killAt = 0;
static long calls = 0;
static const char* prefix = NULL;
static size_t prefixLength = 0;
static int ready = 0;

static void Init(void) {
  if (ready) return;
  ready = 1;
  const char* at = getenv("SD_KILL_AT");
  killAt = at ? atol(at) : 0;
  prefix = getenv("SD_KILL_PATH");
  prefixLength = prefix ? strlen(prefix) : 0;
}

static int Watched(int fd) {
  if (prefixLength == 0) return 0;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return strncmp(path, prefix, prefixLength) == 0;
}

static void Step(int fd) {
  Init();
  if (!Watched(fd)) return;
  if (++calls == killAt) raise(SIGKILL);
}

__attribute__((destructor)) static void Report(void) {
  const char* out = getenv("SD_KILL_REPORT");
  if (!out) return;
  FILE* f = fopen(out, "w");
  if (!f) return;
  fprintf(f, "%ld\n", calls);
  fclose(f);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* buf, size_t n) {
  Step(fd);
  return NEXT(write)(fd, buf, n);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  Step(fd);
  return NEXT(pwrite)(fd, buf, n, at);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
  Step(fd);
  return NEXT(pwrite64)(fd, buf, n, at);
}
int fsync(int fd) {
  Step(fd);
  return NEXT(fsync)(fd);
}
int fdatasync(int fd) {
  Step(fd);
  return NEXT(fdatasync)(fd);
}
int ftruncate(int fd, off_t size) {
  Step(fd);
  return NEXT(ftruncate)(fd, size);
}
int ftruncate64(int fd, off64_t size) {
  Step(fd);
  return NEXT(ftruncate64)(fd, size);
}

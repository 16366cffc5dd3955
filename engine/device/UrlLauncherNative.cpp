// The native builds' half of UrlLauncher.h: the platform's launcher, started with fork and exec.
#include "engine/device/UrlLauncher.h"

#if !defined(__EMSCRIPTEN__)

#include <fmt/format.h>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigprocmask is POSIX, not in <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>
#endif

namespace sd {

#if defined(__unix__) || defined(__APPLE__)

namespace {

#if defined(__APPLE__)
constexpr const char* kLauncher = "open";
#else
constexpr const char* kLauncher = "xdg-open";
#endif

// Looks the launcher up on PATH here, in the parent, so the child only calls functions that are
// safe after fork in a program with threads.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace

bool LaunchUrlInBrowser(const std::string& url, std::string* whyNot) {
  std::string program = FindOnPath(kLauncher);
  if (program.empty()) {
    if (whyNot) *whyNot = fmt::format("'{}' was not found on PATH", kLauncher);
    return false;
  }
  std::vector<char*> argv = {const_cast<char*>(kLauncher), const_cast<char*>(url.c_str()), nullptr};
  int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);

  // Fork twice: the middle child exits at once and is reaped here, the launcher is adopted by
  // init. The game neither waits for the browser nor leaves a zombie behind, whatever its
  // SIGCHLD handling.
  pid_t child = ::fork();
  if (child < 0) {
    int err = errno;
    if (devNull >= 0) ::close(devNull);
    if (whyNot) *whyNot = fmt::format("could not start '{}': fork failed with errno {}", program, err);
    return false;
  }
  if (child == 0) {
    if (::fork() != 0) ::_exit(0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setsid();
    // The launcher's chatter must not mix with the game's own output (the simulator's event log).
    if (devNull >= 0) {
      ::dup2(devNull, STDIN_FILENO);
      ::dup2(devNull, STDOUT_FILENO);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (devNull >= 0) ::close(devNull);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

#else

bool LaunchUrlInBrowser(const std::string& url, std::string* whyNot) {
  (void)url;
  if (whyNot) *whyNot = "this platform has no browser launcher";
  return false;
}

#endif

}  // namespace sd

#endif

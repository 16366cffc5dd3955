#pragma once
// Runs the simulator binary as a child process, for tests of its command line.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace sdtest {

struct SimRun {
  int code = -1;
  std::string out, err;
  // The event lines of stdout.
  std::vector<nlohmann::json> events() const {
    std::vector<nlohmann::json> ev;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.contains("event")) ev.push_back(j);
    }
    return ev;
  }
};

// The events of one kind, in order.
inline std::vector<nlohmann::json> OfKind(const std::vector<nlohmann::json>& events,
                                          const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (auto& e : events)
    if (e["event"] == kind) out.push_back(e);
  return out;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The lines of a text, without their ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// `args` (and `env`, NAME=VALUE words put before the program) are passed through a shell: keep them to
// plain words and paths.
inline SimRun RunSim(const std::string& args, const std::string& env = "") {
  static int n = 0;
  const std::string base = (std::filesystem::temp_directory_path() /
                            ("sdsim-" + std::to_string(::getpid()) + "-" + std::to_string(n++)))
                               .string();
  const std::string cmd = (env.empty() ? "" : "env " + env + " ") + std::string(SD_SIM_BINARY) + " " + args +
                          " >" + base + ".out 2>" + base + ".err </dev/null";
  SimRun r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadAll(base + ".out");
  r.err = ReadAll(base + ".err");
  std::filesystem::remove(base + ".out");
  std::filesystem::remove(base + ".err");
  return r;
}

// A fresh temporary folder, removed with the object.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    static int n = 0;
    path = std::filesystem::temp_directory_path() /
           ("sdtest-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(path);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name, const std::string& text = "") const {
    auto p = (path / name).string();
    if (!text.empty()) std::ofstream(p) << text;
    return p;
  }
};

}  // namespace sdtest

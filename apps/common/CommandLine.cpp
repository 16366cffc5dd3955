/*
 * Keeps a table from flag name to kind and callback, filled by Switch, Value and Words, which
 * Parse then walks the words against. Callbacks run as their flags are met, so those before a
 * fault have already taken effect when Parse returns false. Registering a name again replaces its
 * entry. The checks under `flags` write their results only on success.
 */
#include "apps/common/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sd::app {

void CommandLine::Switch(std::initializer_list<std::string> names, const std::function<void()>& set) {
  for (const std::string& name : names) flags_[name] = Flag{Flag::Kind::Switch, set, {}, {}};
}

void CommandLine::Value(const std::string& name, TakeValue take) {
  flags_[name] = Flag{Flag::Kind::Value, {}, std::move(take), {}};
}

void CommandLine::Words(const std::string& name, std::function<void(std::vector<std::string>)> take) {
  flags_[name] = Flag{Flag::Kind::Words, {}, {}, std::move(take)};
}

bool CommandLine::Parse(int argc, const char* const* argv, std::string& error) const {
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    auto it = flags_.find(name);
    if (it == flags_.end()) {
      error = "unknown flag '" + name + "' (see --help)";
      return false;
    }
    const Flag& flag = it->second;
    switch (flag.kind) {
      case Flag::Kind::Switch: flag.set(); break;
      case Flag::Kind::Value: {
        if (i + 1 >= argc) {
          error = name + " needs a value";
          return false;
        }
        // The next word is taken whatever it looks like: "--seed --events" hands "--events" to the
        // check as the value.
        std::string why = flag.take(argv[++i]);
        if (!why.empty()) {
          error = std::move(why);
          return false;
        }
        break;
      }
      case Flag::Kind::Words: {
        // Stops before the next word that begins with "--", leaving it for the outer loop:
        // "--validate 1 2 --events" gives {"1", "2"}. A single dash does not stop it, so "-1" or
        // "-h" counts as a word.
        std::vector<std::string> words;
        while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) words.push_back(argv[++i]);
        flag.words(std::move(words));
        break;
      }
    }
  }
  return true;
}

namespace flags {

bool WholeNumber(const std::string& text, long long low, long long high, long long& out) {
  long long n = 0;
  // from_chars skips no spaces and takes no plus sign. It stops at the first bad character, so
  // "12a" is refused by the end-pointer test, and a number too big for long long by the error
  // code.
  auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || n < low || n > high)
    return false;
  out = n;
  return true;
}

bool Number(const std::string& text, double& out) {
  char* end = nullptr;
  // An overflow such as "1e999" comes back as infinity, and "nan" parses too; isfinite refuses
  // both.
  const double n = std::strtod(text.c_str(), &end);
  if (text.empty() || !end || *end != '\0' || !std::isfinite(n)) return false;
  out = n;
  return true;
}

bool Size(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  // "640x480" splits at index 3 into 640 and 480. In "640x480x2" the second parse stops at the
  // later x, short of the end, and the text is refused.
  auto a = std::from_chars(text.data(), text.data() + x, w);
  auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
  if (a.ec != std::errc() || a.ptr != text.data() + x || b.ec != std::errc() ||
      b.ptr != text.data() + text.size() || w < 16 || h < 16 || w > 8192 || h > 8192)
    return false;
  width = w;
  height = h;
  return true;
}

}  // namespace flags
}  // namespace sd::app

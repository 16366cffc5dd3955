#pragma once
// A program's command line: flags alone ("--events"), flags that take the next word as their
// value ("--seed 3") and flags that take the words after them up to the next flag
// ("--validate 1 2"). Each flag checks its own value and says what is wrong with it; the parser
// stops at the first fault:
//
//   CommandLine line;
//   line.Switch({"--help", "-h"}, [&] { help = true; });
//   line.Value("--seed", [&](const std::string& v) {
//     return flags::WholeNumber(v, 0, 99, seed) ? "" : "--seed needs a number, not '" + v + "'";
//   });
//   if (!line.Parse(argc, argv, error)) ...  // "unknown flag '--x' (see --help)", "--seed needs a value"
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace sd::app {

class CommandLine {
 public:
  // Takes a value: "" when it is good, else the message.
  using TakeValue = std::function<std::string(const std::string& value)>;

  void Switch(std::initializer_list<std::string> names, const std::function<void()>& set);
  void Value(const std::string& name, TakeValue take);
  // The words after the flag that do not begin with "--" (none is fine).
  void Words(const std::string& name, std::function<void(std::vector<std::string>)> take);

  // False with `error` set at the first unknown flag, missing value or refused value.
  bool Parse(int argc, const char* const* argv, std::string& error) const;

 private:
  struct Flag {
    enum class Kind { Switch, Value, Words } kind = Kind::Switch;
    std::function<void()> set;
    TakeValue take;
    std::function<void(std::vector<std::string>)> words;
  };
  std::map<std::string, Flag> flags_;
};

// Value checks the programs share.
namespace flags {

// A whole decimal number from `low` to `high`, the whole word.
bool WholeNumber(const std::string& text, long long low, long long high, long long& out);
// A finite decimal number, the whole word.
bool Number(const std::string& text, double& out);
// WIDTHxHEIGHT in pixels, each 16 to 8192.
bool Size(const std::string& text, int& width, int& height);

}  // namespace flags
}  // namespace sd::app

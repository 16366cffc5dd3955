// The simulator's script reader on hostile text: a script or one message naming its line.
#include <cstdint>
#include <string>

#include "apps/common/play/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto script =
      sd::sim::Script::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.jsonl", error);
  if (!script && error.rfind("fuzz.jsonl:", 0) != 0) __builtin_trap();  // the message names the file and line
  return 0;
}

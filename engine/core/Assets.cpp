#include "engine/core/Assets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Reset.h"

namespace sd {

namespace {
std::string DefaultRoot() {
  if (const char* env = std::getenv("SD_ASSETS"); env && *env) return std::string(env);
#ifdef SD_SOURCE_DIR
  return std::string(SD_SOURCE_DIR) + "/assets";
#else
  return std::string("assets");
#endif
}

std::string& rootPath() {
  static std::string root = DefaultRoot();
  return root;
}

// Line and column of a byte offset, 1-based.
std::pair<int, int> LineColumn(const std::string& text, size_t offset) {
  int line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return {line, col};
}
}  // namespace

const std::string& Assets::Root() { return rootPath(); }
void Assets::SetRoot(std::string root) { rootPath() = std::move(root); }

std::string Assets::PathOf(const std::string& relative) {
  if (!relative.empty() && relative[0] == '/') return relative;
  return Root() + "/" + relative;
}

std::optional<std::string> Assets::ReadText(const std::string& relative, std::string& error) {
  std::ifstream in(PathOf(relative), std::ios::binary);
  if (!in) {
    error = relative + ": cannot open file (looked in " + Root() + ")";
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<nlohmann::json> Assets::ReadJson(const std::string& relative, std::string& error) {
  auto text = ReadText(relative, error);
  if (!text) return std::nullopt;
  try {
    return nlohmann::json::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    auto [line, col] = LineColumn(*text, e.byte > 0 ? e.byte - 1 : 0);
    std::string what = e.what();
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    error = relative + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + what;
    return std::nullopt;
  }
}

std::map<std::type_index, Assets::AnyLoader>& Assets::loaders() {
  static std::map<std::type_index, AnyLoader> m;
  return m;
}

std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>>& Assets::cache() {
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> m;
  return m;
}

std::shared_ptr<Asset> Assets::LoadAny(std::type_index type, const std::string& name, std::string& error) {
  auto key = std::make_pair(type, name);
  if (auto it = cache().find(key); it != cache().end()) return it->second;
  auto l = loaders().find(type);
  if (l == loaders().end()) {
    error = "no asset named \"" + name + "\" and no loader for its type";
    return nullptr;
  }
  std::shared_ptr<Asset> a = l->second(name, error);
  if (!a) {
    if (error.empty()) error = "no asset named \"" + name + "\"";
    return nullptr;
  }
  a->name = name;
  cache()[key] = a;
  return a;
}

// Cached assets may have been changed at run time (shared materials recoloured by a level), so a
// fresh start loads them again; the loaders stay. The content folder goes back to its default.
SD_ON_RESET(Assets, ResetOrder::Engine, [] {
  Assets::ClearCache();
  rootPath() = DefaultRoot();
})

}  // namespace sd

#pragma once
// Where content lives on disk, and the cache of assets (clips, materials, controllers, ...)
// that scene fields name by text.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>

#include "engine/core/Registry.h"

namespace sd {

// Base of every shared asset a field may name.
class Asset {
 public:
  virtual ~Asset() = default;
  std::string name;
};

class Assets {
 public:
  // The content folder (see Locate); tests and tools may point it elsewhere with SetRoot until
  // the next reset.
  static const std::string& Root();
  static void SetRoot(std::string root);
  static std::string PathOf(const std::string& relative);
  // Finds a program's content folder and makes it the root, also after resets: `dir` (its --assets
  // flag) when not empty, else $STICKDASH_ASSETS, else share/stickdash beside the program
  // (../share/stickdash from its folder, as installed), else the build tree's assets for a program
  // run from its build folder. A content folder holds settings.json. False, with `error` naming
  // every place looked in and what was wrong there, when none is one.
  static bool Locate(const std::string& dir, std::string& error);

  // Reads a JSON file below the root (or at an absolute path the program gives); on failure,
  // `error` names the file and, for syntax errors, numbers beyond a double's range and nesting
  // deeper than kMaxJsonDepth, the line and column.
  static std::optional<nlohmann::json> ReadJson(const std::string& path, std::string& error);
  static std::optional<std::string> ReadText(const std::string& path, std::string& error);
  // The same for a path that content names (a prefab a scene includes, an asset's name, a scene of
  // the settings' build list): one that is absolute or climbs out of the root with ".." is
  // refused, with the reason.
  static std::optional<nlohmann::json> ReadContentJson(const std::string& relative, std::string& error);
  // Every file read through here (scenes, prefabs, settings, scripts) holds at most this many
  // bytes, and is a regular file (or a link to one): the size and the kind are checked before
  // anything is read.
  static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;
  // A file named on the command line: absolute, or relative to the root; a folder is refused.
  static std::optional<std::string> ReadUserFile(const std::string& path, std::string& error);

  // Empty when `relative` is a path below the root; otherwise why it is not.
  static std::string ContentPathProblem(const std::string& relative);

  // JSON text to a document; `name` heads the message ("name:line:column: what") on failure.
  static constexpr int kMaxJsonDepth = 512;
  static std::optional<nlohmann::json> ParseJson(const std::string& text, const std::string& name,
                                                 std::string& error);

  // Where content files come from: the disk below the root by default. A provider returns the
  // text of a relative path, or nullopt for a missing file (fuzzing, tests); empty restores the disk.
  using FileProvider = std::function<std::optional<std::string>(const std::string& relative)>;
  static void SetFileProvider(FileProvider provider);

  // Asset loaders by type: a loader makes the asset called `name` or fills `error`.
  template <class T>
  using Loader = std::function<std::shared_ptr<T>(const std::string& name, std::string& error)>;
  template <class T>
  static void RegisterLoader(Loader<T> loader) {
    loaders()[std::type_index(typeid(T))] = [loader](const std::string& n, std::string& e) {
      return std::static_pointer_cast<Asset>(loader(n, e));
    };
  }
  // Cached; empty with `error` set when the asset cannot be made.
  template <class T>
  static std::shared_ptr<T> Load(const std::string& name, std::string& error) {
    return std::static_pointer_cast<T>(LoadAny(std::type_index(typeid(T)), name, error));
  }
  // Makes `asset` the one that `name` resolves to (tests, procedural content).
  template <class T>
  static void Put(const std::string& name, std::shared_ptr<T> asset) {
    asset->name = name;
    cache()[{std::type_index(typeid(T)), name}] = asset;
  }
  static void ClearCache() { cache().clear(); }

 private:
  using AnyLoader = std::function<std::shared_ptr<Asset>(const std::string&, std::string&)>;
  static std::map<std::type_index, AnyLoader>& loaders();
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>>& cache();
  static std::shared_ptr<Asset> LoadAny(std::type_index type, const std::string& name, std::string& error);
};

// Asset fields are written as the asset's name.
template <class T>
requires std::is_base_of_v<Asset, T>
struct FieldTraits<std::shared_ptr<T>> {
  static std::string Name() { return "asset"; }
  static void Read(const json& v, std::shared_ptr<T>& out, LoadContext& ctx) {
    if (v.is_null()) {
      out.reset();
      return;
    }
    if (!v.is_string()) {
      ctx.Error("expected an asset name, found " + JsonTypeName(v));
      return;
    }
    std::string error;
    out = Assets::Load<T>(v.get<std::string>(), error);
    if (!out) ctx.Error(error);
  }
  static json Write(const std::shared_ptr<T>& v, WriteContext&) { return v ? json(v->name) : json(nullptr); }
  static void Copy(const std::shared_ptr<T>& s, std::shared_ptr<T>& d, const CloneMap&) { d = s; }
};

}  // namespace sd

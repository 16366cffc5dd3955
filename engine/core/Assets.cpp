/*
 * Finds the content folder, reads files from it or from an installed provider, parses JSON with
 * line and column in its errors, and caches loaded assets by type and name. A load looks in the
 * cache first and then calls the loader registered for the type. Failures come back as an empty
 * result with the reason in `error`. The root, provider, loaders and cache are shared by the whole
 * program, and a reset restores or empties all of them except the loaders.
 */
#include "engine/core/Assets.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/Reset.h"

namespace sd {

namespace {
namespace fs = std::filesystem;

// Why `dir` is not a content folder, or empty when it is one.
std::string FolderProblem(const std::string& dir) {
  // The error_code overloads report a failed lookup as false instead of throwing, so an unreadable
  // place simply counts as a problem.
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fs::exists(dir, ec) ? "not a folder" : "no such folder";
  if (!fs::is_regular_file(fs::path(dir) / "settings.json", ec))
    return "not an assets folder (it has no settings.json)";
  return {};
}

// Where a program looks for its content when it is not told, in order, with what each place is.
std::vector<std::pair<std::string, std::string>> Candidates() {
  std::vector<std::pair<std::string, std::string>> places;
#ifndef __EMSCRIPTEN__
  std::error_code ec;
  // This link names the running program itself, so the result does not depend on the working
  // directory. If it cannot be read there are no candidates at all.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return places;
  // Two parents up from the program: /usr/bin/game looks in /usr/share/stickdash.
  places.emplace_back((exe.parent_path().parent_path() / "share" / "stickdash").string(),
                      "beside the program");
#if defined(SD_SOURCE_DIR) && defined(SD_BUILD_DIR)
  // A program still in the build folder it was built in reads the checkout's content.
  const fs::path inBuild = exe.lexically_relative(fs::weakly_canonical(SD_BUILD_DIR, ec));
  // A relative path that starts with ".." means the program lies outside the build folder. With
  // the build in /b, /b/bin/game gives "bin/game" and passes, while /usr/bin/game gives
  // "../usr/bin/game" and does not.
  if (!ec && !inBuild.empty() && *inBuild.begin() != "..")
    places.emplace_back(fmt::format("{}/assets", SD_SOURCE_DIR), "the build tree's");
#endif
#endif
  return places;
}

// The environment's choice: the variable's name and value, or nothing. SD_ASSETS is the older name.
std::optional<std::pair<std::string, std::string>> FromEnvironment() {
  // The first name wins when both are set, and a variable set to an empty value counts as unset.
  for (const char* name : {"STICKDASH_ASSETS", "SD_ASSETS"})
    if (const char* value = std::getenv(name); value && *value)
      return std::pair{std::string(name), std::string(value)};
  return std::nullopt;
}

// The folder Locate found, kept across resets.
std::optional<std::string>& located() {
  static std::optional<std::string> dir;
  return dir;
}

// Takes the first answer in a fixed order: the folder Locate settled on, the environment's value
// as it stands, the first candidate that passes FolderProblem, and last a fixed path. Unlike
// Locate it cannot report an error, so it always returns some path.
std::string DefaultRoot() {
  if (located()) return *located();
  if (auto env = FromEnvironment()) return env->second;
  for (const auto& [dir, what] : Candidates())
    if (FolderProblem(dir).empty()) return dir;
#ifdef SD_SOURCE_DIR
  // Through fmt: GCC 12 takes the inlined `std::string(literal) + literal` for an overflow.
  return fmt::format("{}/assets", SD_SOURCE_DIR);
#else
  return std::string("assets");
#endif
}

std::string& rootPath() {
  // DefaultRoot runs on the first use only; a later change to the environment is not seen until a
  // reset works the root out again.
  static std::string root = DefaultRoot();
  return root;
}

Assets::FileProvider& provider() {
  static Assets::FileProvider p;
  return p;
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
// Changes the current root without checking it and without touching `located()`, so the next reset
// drops this choice.
void Assets::SetRoot(std::string root) { rootPath() = std::move(root); }

// An explicit `dir`, or failing that the environment's value, is final: if it is not a content
// folder the call fails and does not go on to the candidates. The root changes only on success.
bool Assets::Locate(const std::string& dir, std::string& error) {
  auto chosen = [&](const std::string& what, const std::string& folder) {
    if (std::string why = FolderProblem(folder); !why.empty()) {
      error = what + folder + ": " + why;
      return false;
    }
    std::error_code ec;
    const fs::path full = fs::absolute(folder, ec);
    // Stored as an absolute path so that a later change of working directory does not move the
    // root. If that fails, the folder is kept as it was given.
    located() = ec ? folder : full.lexically_normal().string();
    rootPath() = *located();
    return true;
  };
  if (!dir.empty()) return chosen("--assets ", dir);
  if (auto env = FromEnvironment()) return chosen(env->first + "=", env->second);
  std::string looked;
  for (const auto& [folder, what] : Candidates()) {
    const std::string why = FolderProblem(folder);
    if (why.empty()) return chosen("", folder);
    // Each rejected place is kept with its reason, so the final error can list everything that was
    // tried.
    looked += (looked.empty() ? "" : "; ") + folder + " (" + what + ": " + why + ")";
  }
  error = "no assets folder found: looked in " + (looked.empty() ? std::string("no place") : looked) +
          "; name one with --assets DIR or STICKDASH_ASSETS";
  return false;
}

std::string Assets::PathOf(const std::string& relative) {
  if (!relative.empty() && relative[0] == '/') return relative;
  return Root() + "/" + relative;
}

// Judges the text alone and never touches the disk. Backslashes and colons are refused on every
// platform, so the same content is accepted or rejected everywhere.
std::string Assets::ContentPathProblem(const std::string& relative) {
  if (relative.empty()) return "an empty file path";
  if (relative[0] == '/' || relative[0] == '\\' || relative.find(':') != std::string::npos)
    return "an absolute path; content names files below the assets folder";
  if (relative.find('\0') != std::string::npos) return "a path with a NUL byte";
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("/\\", start);
    if (end == std::string::npos) end = relative.size();
    // Compares whole segments between slashes, so "a/../b" is refused but "a..b" is an ordinary
    // name.
    if (relative.compare(start, end - start, "..") == 0)
      return "a path that climbs out of the assets folder with \"..\"";
    start = end + 1;
  }
  return {};
}

void Assets::SetFileProvider(FileProvider p) { provider() = std::move(p); }

namespace {

// Reads a whole file of at most kMaxFileBytes. The size and the kind are checked on the opened
// file, before anything is read: a device (/dev/zero), a pipe, a folder or a link to one of them
// is refused, as is a file that grows past the limit while it is read. `why` is empty for a
// missing file.
std::optional<std::string> ReadFile(const std::string& full, std::string& why) {
  why.clear();
  // O_NONBLOCK matters for pipes: opening one that has no writer would otherwise wait here, before
  // the kind of file can be checked.
  const int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EISDIR)
      why = "is a folder, not a file";
    else if (errno != ENOENT && errno != ENOTDIR)
      why = fmt::format("cannot be read ({})", std::strerror(errno));
    return std::nullopt;
  }
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  // Asks about the open descriptor rather than the path, so the file measured is the one read even
  // if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    why = fmt::format("cannot be read ({})", std::strerror(errno));
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    why = "is a folder, not a file";
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "is not a regular file (a device, a pipe or a socket); refused";
    return std::nullopt;
  }
  auto tooBig = [&] {
    why = fmt::format("is larger than {} MB, the most a file read here may hold; refused",
                      Assets::kMaxFileBytes >> 20);
  };
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (st.st_size > static_cast<off_t>(Assets::kMaxFileBytes)) {
    tooBig();
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  char more[4096];
  for (;;) {
    // Once the measured size is filled, reads go to the spare buffer. That extra read either finds
    // the end of the file or shows that it has grown.
    char* into = got < text.size() ? text.data() + got : more;
    const std::size_t room = got < text.size() ? text.size() - got : sizeof more;
    const ssize_t n = ::read(fd, into, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = fmt::format("cannot be read ({})", std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    if (into == more) {  // grown since it was measured
      // Here `got` equals text.size(), so the append below continues exactly where the last read
      // ended.
      if (got + static_cast<std::size_t>(n) > Assets::kMaxFileBytes) {
        tooBig();
        return std::nullopt;
      }
      text.append(more, static_cast<std::size_t>(n));
    }
    got += static_cast<std::size_t>(n);
  }
  // A file that shrank after it was measured would otherwise leave trailing NUL bytes in the text.
  text.resize(got);
  return text;
}

}  // namespace

std::optional<std::string> Assets::ReadText(const std::string& path, std::string& error) {
  std::string why;
  // An installed provider replaces the disk entirely and receives the path as given, without the
  // root. It sets no `why`, so an empty answer is reported as a missing file.
  std::optional<std::string> text = provider() ? provider()(path) : ReadFile(PathOf(path), why);
  // ReadFile enforces this limit itself; the check here holds a provider's text to the same one.
  if (text && text->size() > kMaxFileBytes) {
    text.reset();
    why =
        fmt::format("is larger than {} MB, the most a file read here may hold; refused", kMaxFileBytes >> 20);
  }
  if (!text && !why.empty())
    error = path + ": " + why;
  else if (!text)
    error = path + ": cannot open file (looked in " +
            (provider()                        ? "<memory>"
             : !path.empty() && path[0] == '/' ? path
                                               : Root()) +
            ")";
  return text;
}

// Use this for paths that come from content: ReadJson on its own accepts absolute paths, because
// PathOf passes them through.
std::optional<nlohmann::json> Assets::ReadContentJson(const std::string& relative, std::string& error) {
  if (std::string why = ContentPathProblem(relative); !why.empty()) {
    error = "\"" + relative + "\": refused: " + why;
    return std::nullopt;
  }
  return ReadJson(relative, error);
}

// Reads from the disk even when a provider is installed, and takes absolute paths as well as ones
// below the root.
std::optional<std::string> Assets::ReadUserFile(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "an empty file path";
    return std::nullopt;
  }
  std::string why;
  auto text = ReadFile(PathOf(path), why);
  if (!text && !why.empty())
    error = path + ": " + why;
  else if (!text)
    error = path + ": cannot open file (looked in " + (path[0] == '/' ? path : Root()) + ")";
  return text;
}

namespace {
using json = nlohmann::json;

// Builds the document like the library's own reader, and keeps what went wrong with where.
class CheckedSax : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<json>;
  // The `false` turns off the base's exceptions, so syntax errors arrive through parse_error.
  explicit CheckedSax(json& root) : Base(root, false) {}

  // These hide the base's functions rather than override them; sax_parse is a template on the
  // handler's type and so calls these. Returning false stops the parse.
  bool start_object(std::size_t n) { return Deeper() && Base::start_object(n); }
  bool start_array(std::size_t n) { return Deeper() && Base::start_array(n); }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
    failed = true;
    offset = position;
    // For a number out of range the position is its last character. With position 10 and the
    // five-character token "1e999", the start is 10 - 5 + 1 = 6, counted from 1.
    if (ex.id == 406 && position >= token.size()) offset = position - token.size() + 1;  // the number's start
    std::string what = ex.what();
    if (ex.id == 406) {
      what = "number " + token + " is beyond the range of a double";
    } else if (auto p = what.find("syntax error"); p != std::string::npos) {
      // Drops the library's prefix, which has its own line and column, since ParseJson puts the
      // position in front.
      what = what.substr(p);
    } else if (auto q = what.find("] "); q != std::string::npos) {
      what = what.substr(q + 2);
    }
    message = what;
    return false;
  }

  bool failed = false;
  bool tooDeep = false;
  std::size_t offset = 0;
  std::string message;

 private:
  bool Deeper() {
    // Counts before comparing, so exactly kMaxJsonDepth levels pass and the next bracket is
    // refused.
    if (++depth_ <= Assets::kMaxJsonDepth) return true;
    tooDeep = failed = true;
    message = "nested too deeply (more than " + std::to_string(Assets::kMaxJsonDepth) +
              " levels of lists and objects)";
    return false;
  }
  int depth_ = 0;
};

// Offset of the bracket that opens nesting level `level`, outside texts.
std::size_t OffsetOfDepth(const std::string& text, int level) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth == level) return i + 1;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return text.size();
}
}  // namespace

std::optional<nlohmann::json> Assets::ParseJson(const std::string& text, const std::string& name,
                                                std::string& error) {
  json doc;
  CheckedSax sax(doc);
  bool ok = false;
  try {
    ok = json::sax_parse(text, &sax);
  } catch (const json::exception& e) {  // the reader's own limits (sizes); not expected
    sax.failed = true;
    sax.message = e.what();
  }
  if (ok && !sax.failed) return doc;
  const std::size_t at = sax.tooDeep ? OffsetOfDepth(text, kMaxJsonDepth + 1) : sax.offset;
  // Offsets count from 1 and LineColumn takes them from 0, hence the step back; 0 stays at the
  // start of the text.
  auto [line, col] = LineColumn(text, at > 0 ? at - 1 : 0);
  error = name + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " +
          (sax.message.empty() ? "not valid JSON" : sax.message);
  return std::nullopt;
}

std::optional<nlohmann::json> Assets::ReadJson(const std::string& relative, std::string& error) {
  auto text = ReadText(relative, error);
  if (!text) return std::nullopt;
  return ParseJson(*text, relative, error);
}

std::map<std::type_index, Assets::AnyLoader>& Assets::loaders() {
  // Created on first use, so loaders can be registered during static initialisation in any order.
  static std::map<std::type_index, AnyLoader> m;
  return m;
}

std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>>& Assets::cache() {
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> m;
  return m;
}

std::shared_ptr<Asset> Assets::LoadAny(std::type_index type, const std::string& name, std::string& error) {
  // The type is part of the key, so two kinds of asset may share a name without clashing.
  auto key = std::make_pair(type, name);
  if (auto it = cache().find(key); it != cache().end()) return it->second;
  auto l = loaders().find(type);
  if (l == loaders().end()) {
    error = "no asset named \"" + name + "\" and no loader for its type";
    return nullptr;
  }
  // A failed load is not cached, so the next request runs the loader again.
  std::shared_ptr<Asset> a = l->second(name, error);
  if (!a) {
    // Keeps a loader's own, more exact message when it left one.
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
  // Undoes any SetRoot but keeps the folder Locate found, since DefaultRoot looks there first.
  rootPath() = DefaultRoot();
  // With no provider, ReadText goes back to the disk.
  provider() = nullptr;
})

}  // namespace sd

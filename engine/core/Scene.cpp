#include "engine/core/Scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <type_traits>

#include "engine/core/Assets.h"
#include "engine/core/Coroutine.h"
#include "engine/core/World.h"

namespace sd {

std::string SceneLoadResult::message() const {
  std::string m;
  for (const std::string& e : errors) m += (m.empty() ? "" : "\n") + e;
  return m;
}

namespace {

// How references inside one file (or one prefab instance) resolve.
struct Scope {
  GameObject* root = nullptr;  // prefab instance root; null for the scene itself
  bool relative = false;       // prefab files resolve paths from their root
  std::map<std::string, GameObject*> ids;
  const Scope* parent = nullptr;
};

// A part of a build that may stop between two objects and carry on later (one large tree built
// over several frames). A task awaiting another is suspended and the other pushed on the
// builder's stack; the builder resumes whatever is on top, so a pause simply returns to it and
// no call nests deeper than one object's build.
using Handle = co::coroutine_handle<>;

struct TaskPromiseBase {
  std::vector<Handle>* stack = nullptr;
  co::suspend_always initial_suspend() noexcept { return {}; }
  co::suspend_always final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { std::terminate(); }
};
template <class T>
struct TaskReturn : TaskPromiseBase {
  T value{};
  void return_value(T v) { value = std::move(v); }
};
template <>
struct TaskReturn<void> : TaskPromiseBase {
  void return_void() {}
};

template <class T = void>
class [[nodiscard]] Task {
 public:
  struct promise_type;
  using Own = co::coroutine_handle<promise_type>;
  struct promise_type : TaskReturn<T> {
    Task get_return_object() { return Task(Own::from_promise(*this)); }
  };

  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&&) = delete;
  Task(const Task&) = delete;
  ~Task() {
    if (h_) h_.destroy();
  }

  // The outermost task, on an empty stack.
  void Start(std::vector<Handle>& stack) {
    h_.promise().stack = &stack;
    stack.push_back(h_);
  }
  bool done() const { return h_.done(); }

  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(co::coroutine_handle<P> parent) noexcept {
    h_.promise().stack = parent.promise().stack;
    h_.promise().stack->push_back(h_);
  }
  T await_resume() {
    if constexpr (!std::is_void_v<T>) return std::move(h_.promise().value);
  }

 private:
  explicit Task(Own h) : h_(h) {}
  Own h_;
};

constexpr int kMaxPrefabDepth = 16;
// Bounds on one load, so a hostile file cannot make the loader work or print without end.
constexpr int kMaxObjectDepth = 100;
constexpr size_t kMaxObjects = 100000;
constexpr size_t kMaxErrors = 50;

class Builder {
 public:
  explicit Builder(std::string file) { ctx_.file = std::move(file); }

  ~Builder() {
    // A build given up half-way: the tasks on the stack are owned by the ones below them.
    root_.reset();
  }

  BuiltScene Run(const json& doc) {
    const json* roots = Begin(doc);
    if (roots)
      for (const json& o : *roots) BuildRoot(o);
    return End();
  }

  // Building in steps: Begin checks the document and returns its root objects' descriptions (null
  // when there are none to build), BuildRoot builds one of them, End resolves the references.
  const json* Begin(const json& doc) {
    scene_ = NewScope(nullptr, false, nullptr);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
      ctx_.Error("expected a scene: an object with an \"objects\" list");
      return nullptr;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "objects") ctx_.Error("unknown key \"" + it.key() + "\" at the top of the scene");
    return &doc["objects"];
  }
  // Builds one root object and its tree, ignoring any limit.
  void BuildRoot(const json& o) {
    limited_ = false;
    Task<> root = RootTask(o);
    root.Start(stack_);
    Drive();
  }
  // The same, stopping once the step's share is used: true when the root's tree is done, false
  // when it stopped inside (call again to carry on; `o` must stay as it is).
  bool BuildRootWithin(const json& o) {
    if (!root_) {
      root_.emplace(RootTask(o));
      root_->Start(stack_);
    }
    if (!Drive()) return false;
    root_.reset();
    return true;
  }

  // The share of one step when building may stop inside a tree: about `objects` objects, at
  // most `ms` milliseconds (0: no limit of time); a prefab file larger than `readApartOver` is
  // read in a step of its own.
  void BeginStep(size_t objects, double ms, size_t readApartOver) {
    limited_ = true;
    stepObjects_ = objects;
    stepMs_ = ms;
    readApartOver_ = readApartOver;
    stepStart_ = out_.objects.size();
    stepRead_ = false;
    stepClock_ = std::chrono::steady_clock::now();
  }
  // True once this step did its share (and did something).
  bool StepSpent() const {
    if (!limited_) return false;
    if (stepRead_) return true;
    const size_t made = out_.objects.size() - stepStart_;
    if (made == 0) return false;
    if (made >= stepObjects_) return true;
    return stepMs_ > 0 &&
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stepClock_).count() >=
               stepMs_;
  }
  BuiltScene End() { return Finish(); }
  size_t objectsBuilt() const { return out_.objects.size(); }
  // A root object that is a prefab not read yet, whose file is larger than `bytes`: its path, to
  // read in a step of its own.
  std::optional<std::string> UnreadPrefab(const json& root, size_t bytes) const {
    if (!root.is_object() || !root.contains("prefab") || !root["prefab"].is_string()) return std::nullopt;
    std::string path = root["prefab"].get<std::string>();
    if (prefabCache_.count(path) || failedPrefabs_.count(path)) return std::nullopt;
    std::error_code ec;
    const auto size = std::filesystem::file_size(Assets::PathOf(path), ec);
    if (!ec && size <= bytes) return std::nullopt;  // a file that cannot be sized is read apart
    return path;
  }
  void ReadPrefab(const std::string& path) { Prefab(path); }

  // A prefab file's root object on its own.
  BuiltScene RunPrefab(const json& doc) {
    Scope* scene = NewScope(nullptr, false, nullptr);
    json wrapper = {{"prefab", ctx_.file}};
    std::string file = ctx_.file;
    ctx_.file = "<instantiate>";
    prefabCache_[file] = doc;
    Task<GameObject*> root = BuildObject(wrapper, nullptr, scene, 0);
    root.Start(stack_);
    Drive();
    if (GameObject* g = root.await_resume()) out_.roots.push_back(g);
    return Finish();
  }

 private:
  // Resumes the task on top of the stack until the stack is empty (true) or a task pauses.
  bool Drive() {
    while (!stack_.empty()) {
      Handle h = stack_.back();
      if (h.done()) {
        stack_.pop_back();
        continue;
      }
      h.resume();
      if (paused_) {
        paused_ = false;
        return false;
      }
    }
    return true;
  }

  // Stops the build here until the next step when this step did its share (or, `eager`, when it
  // did anything at all).
  struct Pause {
    Builder& b;
    bool eager = false;
    bool await_ready() const noexcept {
      return eager ? !(b.limited_ && (b.stepRead_ || b.out_.objects.size() > b.stepStart_)) : !b.StepSpent();
    }
    void await_suspend(Handle) const noexcept { b.paused_ = true; }
    void await_resume() const noexcept {}
  };

  Task<> RootTask(const json& o) {
    GameObject* g = co_await BuildObject(o, nullptr, scene_, 0);
    if (g) out_.roots.push_back(g);
  }

  // A prefab file not read yet and larger than the step's limit for reading with other work.
  bool LargeUnread(const std::string& path) const {
    if (!limited_ || readApartOver_ == static_cast<size_t>(-1)) return false;
    if (prefabCache_.count(path) || failedPrefabs_.count(path)) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(Assets::PathOf(path), ec);
    return ec || size > readApartOver_;
  }

  BuiltScene Finish() {
    for (const auto& [type, n] : counted_)
      if (n > type->maxPerScene) {
        ctx_.objectPath.clear();
        ctx_.fieldPath.clear();
        Abort(fmt::format("the scene makes {} {} components; a scene may hold at most {} ({})", n, type->name,
                          type->maxPerScene, type->maxPerSceneWhy));
      }
    if (!aborted_) {
      ResolveReferences();
      for (auto& check : ctx_.checks) check(ctx_);
    }
    out_.errors = std::move(ctx_.errors);
    if (out_.errors.size() > kMaxErrors) {
      const size_t more = out_.errors.size() - kMaxErrors;
      out_.errors.resize(kMaxErrors);
      out_.errors.push_back("... and " + std::to_string(more) + " more errors");
    }
    return std::move(out_);
  }

  // Stops the build after a fault that makes going on pointless (too deep, too big).
  void Abort(const std::string& what) {
    if (aborted_) return;
    aborted_ = true;
    ctx_.Error(what);
  }

  std::map<const TypeInfo*, std::size_t> counted_;  // components of the types with a bound

  Scope* NewScope(GameObject* root, bool relative, const Scope* parent) {
    scopes_.push_back(std::make_unique<Scope>());
    Scope* s = scopes_.back().get();
    s->root = root;
    s->relative = relative;
    s->parent = parent;
    return s;
  }

  const json* Prefab(const std::string& path) {
    auto it = prefabCache_.find(path);
    if (it != prefabCache_.end()) return &it->second;
    if (failedPrefabs_.count(path)) return nullptr;  // said once already
    std::string error;
    auto doc = Assets::ReadContentJson(path, error);
    if (!doc) {
      failedPrefabs_.insert(path);
      ctx_.Error("prefab \"" + path + "\": " + error);
      return nullptr;
    }
    return &(prefabCache_[path] = std::move(*doc));
  }

  Task<GameObject*> BuildObject(const json& j, Transform* parent, Scope* scope, int depth) {
    if (aborted_) co_return nullptr;
    const std::string parentPath = ctx_.objectPath;
    if (nesting_ >= kMaxObjectDepth) {
      Abort("objects nested too deeply (more than " + std::to_string(kMaxObjectDepth) + " levels)");
      co_return nullptr;
    }
    struct Nest {
      int& n;
      explicit Nest(int& v) : n(++v) {}
      ~Nest() { --n; }
    } nest(nesting_);
    if (!j.is_object()) {
      ctx_.Error("expected an object description, found " + JsonTypeName(j));
      co_return nullptr;
    }
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    GameObject* go = nullptr;
    if (j.contains("prefab")) {
      if (!j["prefab"].is_string()) {
        ctx_.Error("\"prefab\" must be a file path, found " + JsonTypeName(j["prefab"]));
        co_return nullptr;
      }
      const std::string path = j["prefab"].get<std::string>();
      if (std::find(chain_.begin(), chain_.end(), path) != chain_.end()) {
        std::string chain;
        for (auto it = std::find(chain_.begin(), chain_.end(), path); it != chain_.end(); ++it)
          chain += "\"" + *it + "\" -> ";
        ctx_.Error("prefab \"" + path + "\" includes itself: " + chain + "\"" + path + "\"");
        co_return nullptr;
      }
      if (depth >= kMaxPrefabDepth) {
        ctx_.Error("prefab \"" + path + "\" nests more than " + std::to_string(kMaxPrefabDepth) +
                   " deep (a cycle?)");
        co_return nullptr;
      }
      if (LargeUnread(path)) {
        // Parsed in a step of its own: after what this step did already, before what it builds.
        co_await Pause{*this, true};
        Prefab(path);
        stepRead_ = true;
      }
      const json* pj = Prefab(path);
      if (!pj) co_return nullptr;
      Scope* inner = NewScope(nullptr, true, scope);
      const std::string outerFile = ctx_.file;
      ctx_.file = path;
      chain_.push_back(path);
      --nesting_;  // the prefab's root stands in this object's place
      go = co_await BuildObject(*pj, parent, inner, depth + 1);
      ++nesting_;
      chain_.pop_back();
      ctx_.file = outerFile;
      ctx_.objectPath = parentPath;
      if (!go) co_return nullptr;
      inner->root = go;
      ResolveScope(inner);
      if (!name.empty()) go->name = name;
    } else {
      if (name.empty()) {
        ctx_.objectPath = parentPath.empty() ? "?" : parentPath + "/?";
        ctx_.Error("every object needs a \"name\" (a non-empty text)");
        ctx_.objectPath = parentPath;
        co_return nullptr;
      }
      co_await Pause{*this};
      if (aborted_) co_return nullptr;
      if (out_.objects.size() >= kMaxObjects) {
        Abort("the scene makes more than " + std::to_string(kMaxObjects) +
              " objects (prefabs including others many times over?)");
        co_return nullptr;
      }
      auto owned = std::make_unique<GameObject>(name);
      go = owned.get();
      out_.objects.push_back(std::move(owned));
      if (parent) go->transform().SetParent(parent, false);
    }
    ctx_.objectPath = parentPath.empty() ? go->name : parentPath + "/" + go->name;
    ApplyOwnKeys(j, *go, scope);
    co_await BuildInside(j, *go, scope, depth);
    ctx_.objectPath = parentPath;
    co_return go;
  }

  template <class T>
  void ReadValue(const json& v, const char* key, T& out) {
    ctx_.fieldPath.push_back(key);
    FieldTraits<T>::Read(v, out, ctx_);
    ctx_.fieldPath.pop_back();
  }

  // The object's own keys and its components.
  void ApplyOwnKeys(const json& j, GameObject& go, Scope* scope) {
    static const std::set<std::string> known = {"name",     "id",       "tag",   "layer",      "active",
                                                "position", "rotation", "scale", "components", "children",
                                                "set",      "prefab",   "add"};
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!known.count(it.key())) ctx_.Error("unknown key \"" + it.key() + "\"");
    }
    if (j.contains("id")) {
      if (!j["id"].is_string() || j["id"].get<std::string>().empty()) {
        ctx_.Error("\"id\" must be a non-empty text");
      } else if (!scope->ids.emplace(j["id"].get<std::string>(), &go).second) {
        ctx_.Error("id \"" + j["id"].get<std::string>() + "\" is used twice");
      }
    }
    if (j.contains("name") && !j["name"].is_string()) ctx_.Error("\"name\" must be a text");
    if (j.contains("tag")) ReadValue(j["tag"], "tag", go.tag);
    if (j.contains("layer")) {
      ReadValue(j["layer"], "layer", go.layer);
      if (go.layer < 0 || go.layer > 31) ctx_.Error("\"layer\" must be 0 to 31");
    }
    if (j.contains("active")) {
      bool on = true;
      ReadValue(j["active"], "active", on);
      go.SetActive(on);  // not live yet: only the flag
    }
    Transform& t = go.transform();
    if (j.contains("position")) {
      Vector3 p = t.localPosition();
      ReadValue(j["position"], "position", p);
      t.setLocalPosition(p);
    }
    if (j.contains("rotation")) {
      Quaternion q = t.localRotation();
      ReadValue(j["rotation"], "rotation", q);
      t.setLocalRotation(q);
    }
    if (j.contains("scale")) {
      Vector3 s = t.localScale();
      ReadValue(j["scale"], "scale", s);
      t.setLocalScale(s);
    }
    if (j.contains("components")) {
      if (!j["components"].is_array())
        ctx_.Error("\"components\" must be a list");
      else
        for (const json& c : j["components"]) AddComponent(go, c, scope);
    }
  }

  // Its children, the objects an instance adds inside its prefab, then the instance's overrides.
  Task<> BuildInside(const json& j, GameObject& go, Scope* scope, int depth) {
    if (j.contains("children")) {
      if (!j["children"].is_array())
        ctx_.Error("\"children\" must be a list");
      else
        for (const json& c : j["children"]) (void)co_await BuildObject(c, &go.transform(), scope, depth);
    }
    if (j.contains("add")) co_await AddInto(go, j["add"], scope, depth);
    if (j.contains("set")) ApplyOverrides(go, j["set"], scope);
  }

  // "Child/Path": [objects]: more children for an object inside a prefab instance, after its own.
  Task<> AddInto(GameObject& go, const json& add, Scope* scope, int depth) {
    if (!add.is_object()) {
      ctx_.Error("\"add\" must be an object of \"Child/Path\": [objects]");
      co_return;
    }
    for (auto it = add.begin(); it != add.end(); ++it) {
      const std::string& path = it.key();
      Transform* target = path.empty() || path == "." ? &go.transform() : go.transform().Find(path);
      if (!target) {
        ctx_.Error("add \"" + path + "\": no child '" + path + "'");
        continue;
      }
      if (!it.value().is_array()) {
        ctx_.Error("add \"" + path + "\": expected a list of objects, found " + JsonTypeName(it.value()));
        continue;
      }
      const std::string saved = ctx_.objectPath;
      if (target != &go.transform()) ctx_.objectPath = saved + "/" + path;
      for (const json& c : it.value()) (void)co_await BuildObject(c, target, scope, depth);
      ctx_.objectPath = saved;
    }
  }

  void ReadField(Component& c, const TypeInfo& type, const std::string& field, const json& value,
                 Scope* scope) {
    const FieldInfo* f = type.FindField(field);
    ctx_.fieldPath.push_back(type.name + "." + field);
    if (!f) {
      ctx_.Error("'" + type.name + "' has no field '" + field + "'");
    } else {
      ctx_.scope = scope;
      f->read(static_cast<void*>(&c), value, ctx_);
    }
    ctx_.fieldPath.pop_back();
  }

  void AddComponent(GameObject& go, const json& c, Scope* scope) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      ctx_.Error("a component needs a \"type\" (a registered type name)");
      return;
    }
    const std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = Registry::Get().Find(typeName);
    if (!type) {
      ctx_.Error("unknown component type '" + typeName + "'");
      return;
    }
    if (!type->create || type == &TypeOf<Transform>()) {
      ctx_.Error("component type '" + typeName + "' cannot be added by a scene");
      return;
    }
    // Beyond its bound a type's components are only counted, for the message: made, each could
    // already cost (a rigid body joins the physics world).
    if (type->maxPerScene && ++counted_[type] > type->maxPerScene) return;
    Component* comp = go.AddComponent(*type);
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "type") ReadField(*comp, *type, it.key(), it.value(), scope);
  }

  // "Child/Path:Type.field": value, with an empty path for the object itself; "Child/Path:key"
  // sets one of the object's own keys (name, tag, layer, active, position, rotation, scale).
  // Renames come last, so the other overrides of the same instance use the prefab's names.
  void ApplyOverrides(GameObject& go, const json& set, Scope* scope) {
    static const std::set<std::string> objectKeys = {"name",     "tag",      "layer", "active",
                                                     "position", "rotation", "scale"};
    if (!set.is_object()) {
      ctx_.Error("\"set\" must be an object of \"Path:Type.field\": value");
      return;
    }
    std::vector<std::pair<Transform*, std::string>> renames;
    for (auto it = set.begin(); it != set.end(); ++it) {
      const std::string& key = it.key();
      const size_t colon = key.find(':');
      const size_t dot = key.find('.', colon == std::string::npos ? 0 : colon);
      const bool objectKey = colon != std::string::npos && objectKeys.count(key.substr(colon + 1)) > 0;
      if (colon == std::string::npos || (dot == std::string::npos && !objectKey)) {
        ctx_.Error("override \"" + key + "\" must read \"Path:Type.field\" or \"Path:key\"");
        continue;
      }
      const std::string path = key.substr(0, colon);
      Transform* target = path.empty() || path == "." ? &go.transform() : go.transform().Find(path);
      if (!target) {
        ctx_.Error("override \"" + key + "\": no child '" + path + "'");
        continue;
      }
      if (objectKey) {
        const std::string k = key.substr(colon + 1);
        if (k != "name")
          ApplyOwnKeys(json{{k, it.value()}}, target->gameObject(), scope);
        else if (!it.value().is_string() || it.value().get<std::string>().empty())
          ctx_.Error("override \"" + key + "\": a name must be a non-empty text");
        else
          renames.emplace_back(target, it.value().get<std::string>());
        continue;
      }
      const std::string typeName = key.substr(colon + 1, dot - colon - 1);
      const std::string field = key.substr(dot + 1);
      const TypeInfo* type = Registry::Get().Find(typeName);
      Component* comp = type ? target->gameObject().GetComponent(*type) : nullptr;
      if (!comp) {
        ctx_.Error("override \"" + key + "\": object '" + target->gameObject().path() + "' has no '" +
                   typeName + "'");
        continue;
      }
      ReadField(*comp, comp->type(), field, it.value(), scope);
    }
    for (auto& [target, name] : renames) target->gameObject().name = name;
  }

  GameObject* Resolve(const std::string& ref, const Scope* scope) {
    if (ref[0] == '#') {
      const std::string id = ref.substr(1);
      for (const Scope* s = scope; s; s = s->parent)
        if (auto it = s->ids.find(id); it != s->ids.end()) return it->second;
      return nullptr;
    }
    if (scope && scope->relative) {
      if (ref == ".") return scope->root;
      Transform* t = scope->root
                         ? scope->root->transform().Find(ref.rfind("./", 0) == 0 ? ref.substr(2) : ref)
                         : nullptr;
      return t ? &t->gameObject() : nullptr;
    }
    const size_t slash = ref.find('/');
    const std::string first = ref.substr(0, slash);
    for (GameObject* r : out_.roots) {
      if (r->name != first) continue;
      if (slash == std::string::npos) return r;
      if (Transform* t = r->transform().Find(ref.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
  }

  // A prefab's own references resolve as soon as its objects exist, so that the overrides of the
  // instance (renames among them) leave them alone. What does not resolve yet (an id of the
  // enclosing file) waits for the end of the file.
  void ResolveScope(const Scope* scope) {
    std::vector<LoadContext::Fixup> rest;
    for (auto& f : ctx_.fixups) {
      GameObject* target = f.scope == scope ? Resolve(f.ref, scope) : nullptr;
      if (!target)
        rest.push_back(std::move(f));
      else if (!f.apply(target))
        ctx_.errors.push_back(f.where + ": object '" + target->path() + "' has no " + f.expected);
    }
    ctx_.fixups = std::move(rest);
  }

  void ResolveReferences() {
    for (auto& f : ctx_.fixups) {
      GameObject* target = Resolve(f.ref, static_cast<const Scope*>(f.scope));
      if (!target) {
        ctx_.errors.push_back(f.where + ": reference \"" + f.ref + "\" names no object");
      } else if (!f.apply(target)) {
        ctx_.errors.push_back(f.where + ": object '" + target->path() + "' has no " + f.expected);
      }
    }
  }

  LoadContext ctx_;
  BuiltScene out_;
  Scope* scene_ = nullptr;
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::map<std::string, json> prefabCache_;
  std::set<std::string> failedPrefabs_;
  std::vector<std::string> chain_;  // the prefab files being built, outermost first
  int nesting_ = 0;                 // objects between the scene root and the one being built
  bool aborted_ = false;
  // The tasks under way, innermost on top, and the root being built in steps.
  std::vector<Handle> stack_;
  std::optional<Task<>> root_;
  bool paused_ = false;
  // The current step's share, when building may stop inside a tree.
  bool limited_ = false;
  size_t stepObjects_ = 0, stepStart_ = 0, readApartOver_ = static_cast<size_t>(-1);
  double stepMs_ = 0;
  bool stepRead_ = false;
  std::chrono::steady_clock::time_point stepClock_;
};

}  // namespace

BuiltScene SceneLoader::Build(const std::string& file) {
  std::string error;
  auto doc = Assets::ReadJson(file, error);
  if (!doc) {
    BuiltScene b;
    b.errors.push_back(error);
    return b;
  }
  return BuildFromJson(*doc, file);
}

BuiltScene SceneLoader::BuildFromJson(const json& doc, const std::string& file) {
  return Builder(file).Run(doc);
}

struct SceneBuildJob::Impl {
  explicit Impl(const std::string& file) : builder(file) {}
  Builder builder;
  json doc;
  const json* roots = nullptr;
  size_t next = 0;
  std::optional<BuiltScene> result;
};

SceneBuildJob::SceneBuildJob(const std::string& file) : impl_(std::make_unique<Impl>(file)) {
  std::string error;
  auto doc = Assets::ReadJson(file, error);
  if (!doc) {
    BuiltScene b;
    b.errors.push_back(error);
    impl_->result = std::move(b);
    return;
  }
  impl_->doc = std::move(*doc);
  impl_->roots = impl_->builder.Begin(impl_->doc);
  if (!impl_->roots || impl_->roots->empty()) impl_->result = impl_->builder.End();
}

SceneBuildJob::~SceneBuildJob() = default;

bool SceneBuildJob::Step(size_t objectBudget, size_t readApartOver) {
  Impl& m = *impl_;
  if (m.result) return true;
  const bool apart = readApartOver != kNeverApart;
  if (apart) {
    if (auto path = m.builder.UnreadPrefab((*m.roots)[m.next], readApartOver)) {
      m.builder.ReadPrefab(*path);
      return false;
    }
  }
  const size_t start = m.builder.objectsBuilt();
  do {
    m.builder.BuildRoot((*m.roots)[m.next++]);
  } while (m.next < m.roots->size() && m.builder.objectsBuilt() - start < objectBudget &&
           !(apart && m.builder.UnreadPrefab((*m.roots)[m.next], readApartOver)));
  if (m.next >= m.roots->size()) m.result = m.builder.End();
  return m.result.has_value();
}

bool SceneBuildJob::StepWithin(const Share& share) {
  Impl& m = *impl_;
  if (m.result) return true;
  m.builder.BeginStep(std::max<size_t>(1, share.objects), share.milliseconds, share.readApartOver);
  while (m.next < m.roots->size()) {
    if (!m.builder.BuildRootWithin((*m.roots)[m.next])) return false;
    ++m.next;
    if (m.builder.StepSpent()) return false;
  }
  m.result = m.builder.End();
  return true;
}

float SceneBuildJob::progress() const {
  if (impl_->result) return 1;
  return impl_->roots && !impl_->roots->empty()
             ? static_cast<float>(impl_->next) / static_cast<float>(impl_->roots->size())
             : 0;
}

bool SceneBuildJob::done() const { return impl_->result.has_value(); }

BuiltScene SceneBuildJob::Take() {
  BuiltScene b = std::move(*impl_->result);
  impl_->result.reset();
  return b;
}

std::vector<GameObject*> SceneLoader::Commit(BuiltScene built) {
  World& w = World::Get();
  std::vector<GameObject*> all = w.Adopt(std::move(built.objects));
  w.Activate(all);
  std::vector<GameObject*> roots;
  for (GameObject* r : built.roots)
    if (r->alive()) roots.push_back(r);
  return roots;
}

namespace {
SceneLoadResult Finish(BuiltScene built) {
  SceneLoadResult r;
  if (!built.errors.empty()) {
    r.errors = std::move(built.errors);
    return r;
  }
  r.ok = true;
  r.roots = SceneLoader::Commit(std::move(built));
  return r;
}
}  // namespace

SceneLoadResult SceneLoader::Load(const std::string& file) { return Finish(Build(file)); }

SceneLoadResult SceneLoader::LoadFromJson(const json& doc, const std::string& file) {
  return Finish(BuildFromJson(doc, file));
}

SceneLoadResult SceneLoader::InstantiatePrefab(const std::string& file, Transform* parent) {
  std::string error;
  auto doc = Assets::ReadJson(file, error);
  if (!doc) {
    SceneLoadResult r;
    r.errors.push_back(error);
    return r;
  }
  BuiltScene built = Builder(file).RunPrefab(*doc);
  if (built.errors.empty() && parent)
    for (GameObject* r : built.roots) r->transform().SetParent(parent, false);
  return Finish(std::move(built));
}

// ---------------------------------------------------------------------------------------------

namespace {
bool Near(const Vector3& a, const Vector3& b) { return glm::length(a - b) < 1e-6f; }
}  // namespace

json SceneWriter::Write(const std::vector<GameObject*>& roots) {
  // Every object in the set, with its path from the written roots.
  std::vector<GameObject*> all;
  std::map<const GameObject*, std::string> paths;
  std::map<std::string, int> pathCount;
  std::vector<std::pair<GameObject*, std::string>> stack;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, (*it)->name);
  while (!stack.empty()) {
    auto [g, p] = stack.back();
    stack.pop_back();
    all.push_back(g);
    paths[g] = p;
    ++pathCount[p];
    const auto& ch = g->transform().children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it)
      stack.emplace_back(&(*it)->gameObject(), p + "/" + (*it)->gameObject().name);
  }
  std::map<const GameObject*, std::string> ids;
  WriteContext ctx;
  ctx.refOf = [&](const GameObject* g) -> std::string {
    auto it = paths.find(g);
    if (it == paths.end()) return "";
    if (pathCount[it->second] == 1 && it->second.find('#') != 0) return it->second;
    auto& id = ids[g];
    if (id.empty()) id = "o" + std::to_string(ids.size());
    return "#" + id;
  };

  std::map<const GameObject*, json> written;
  std::map<const TypeInfo*, std::unique_ptr<Component>> defaults;
  for (GameObject* g : all) {
    json o = json::object();
    o["name"] = g->name;
    if (g->tag != "Untagged") o["tag"] = g->tag;
    if (g->layer != 0) o["layer"] = g->layer;
    if (!g->activeSelf()) o["active"] = false;
    const Transform& t = g->transform();
    if (!Near(t.localPosition(), Vector3(0)))
      o["position"] = FieldTraits<Vector3>::Write(t.localPosition(), ctx);
    if (std::fabs(std::fabs(glm::dot(t.localRotation(), Quaternion(1, 0, 0, 0))) - 1) > 1e-7f)
      o["rotation"] = FieldTraits<Quaternion>::Write(t.localRotation(), ctx);
    if (!Near(t.localScale(), Vector3(1))) o["scale"] = FieldTraits<Vector3>::Write(t.localScale(), ctx);
    json comps = json::array();
    for (const auto& c : g->components()) {
      const TypeInfo& type = c->type();
      if (c.get() == &t || !type.create) continue;
      auto& def = defaults[&type];
      if (!def) def = type.create();
      json cj = {{"type", type.name}};
      WriteContext none;
      for (const FieldInfo* f : type.AllFields()) {
        json v = f->write(static_cast<const void*>(c.get()), ctx);
        if (v != f->write(static_cast<const void*>(def.get()), none)) cj[f->name] = v;
      }
      comps.push_back(std::move(cj));
    }
    if (!comps.empty()) o["components"] = std::move(comps);
    written[g] = std::move(o);
  }
  // Children into parents, deepest first.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    GameObject* g = *it;
    json& o = written[g];
    if (auto id = ids.find(g); id != ids.end()) o["id"] = id->second;
    if (g->transform().childCount() > 0) {
      json ch = json::array();
      for (Transform* c : g->transform().children()) ch.push_back(std::move(written[&c->gameObject()]));
      o["children"] = std::move(ch);
    }
  }
  json objects = json::array();
  for (GameObject* r : roots) objects.push_back(std::move(written[r]));
  return {{"objects", std::move(objects)}};
}

}  // namespace sd

/*
 * Loads small JSON scenes and checks the objects, references and errors that come out, along three
 * routes: the loader that fills the world at once, the build job that works in steps and hands
 * over a finished scene, and the scene manager that swaps one scene for another. The CoreProbe
 * component carries the evidence, since its fields hold a number, a text, an object reference and
 * a component reference. The fixture resets the engine around each test and points the asset root
 * at the test data, where the named scene and prefab files are read. Tests of stepwise building
 * run the same file in one go as well and compare the two results.
 */
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/StandardSystems.h"
#include "tests/engine/probe.h"

namespace {

using nlohmann::json;
using sdtest::CoreProbe;

// Relative names such as "prefabs/pair.json" resolve against the asset root, so it is set for the
// length of a test and put back afterwards. The reset comes before the root is set in SetUp and
// before it is restored in TearDown, so the root chosen last is the one that holds.
class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::FreshStart();
    oldRoot_ = sd::Assets::Root();
    sd::Assets::SetRoot(std::string(SD_SOURCE_DIR) + "/tests/engine/data");
  }
  void TearDown() override {
    sd::FreshStart();
    sd::Assets::SetRoot(oldRoot_);
  }
  std::string oldRoot_;
};

TEST_F(SceneFiles, PrefabsReferencesAndOverridesResolve) {
  // The holder stands first yet refers to an object of the second entry, so a reference has to
  // work ahead of its target. In "set", the part before the colon is a path inside the prefab:
  // empty means the prefab's root, "Kid" its child. A leading "#" looks up an id instead of a
  // path.
  auto r = sd::SceneLoader::LoadFromJson(json::parse(R"({"objects": [
    {"name": "holder", "id": "h", "components": [{"type": "CoreProbe", "other": "left/Kid", "buddy": "#h"}]},
    {"prefab": "prefabs/pair.json", "name": "left", "position": [1, 2, 3],
     "set": {":CoreProbe.count": 4, "Kid:CoreProbe.label": "left-kid"}},
    {"prefab": "prefabs/pair.json", "name": "right"}]})"),
                                         "level.json");
  ASSERT_TRUE(r.ok) << r.message();
  auto* holder = sd::World::Get().Find("holder")->GetComponent<CoreProbe>();
  sd::GameObject* left = sd::World::Get().Find("left");
  sd::GameObject* leftKid = sd::World::Get().Find("left/Kid");
  // The same kind of reference text gives an object for `other` and a component for `buddy`: "#h"
  // names the holder's object, and the field receives the CoreProbe on it.
  EXPECT_EQ(holder->other.get(), leftKid);
  EXPECT_EQ(holder->buddy.get(), holder);
  EXPECT_EQ(left->transform().position(), sd::Vector3(1, 2, 3));
  EXPECT_EQ(left->GetComponent<CoreProbe>()->count, 4);
  EXPECT_EQ(left->GetComponent<CoreProbe>()->buddy.get(), leftKid->GetComponent<CoreProbe>());
  EXPECT_EQ(leftKid->GetComponent<CoreProbe>()->label, "left-kid");
  // Prefab-relative paths stay inside each instance.
  EXPECT_EQ(sd::World::Get().Find("right/Kid")->GetComponent<CoreProbe>()->other.get(),
            sd::World::Get().Find("right"));
}

TEST_F(SceneFiles, AnInstanceAddsObjectsInsideItsPrefab) {
  // The key "Kid" under "add" is the place inside the prefab that receives the listed objects. The
  // "set" path "Kid/Extra" exists only through that addition, so additions must be in place before
  // overrides are looked up.
  auto r = sd::SceneLoader::LoadFromJson(json::parse(R"({"objects": [
    {"name": "holder"},
    {"prefab": "prefabs/pair.json", "name": "left",
     "add": {"Kid": [{"name": "Extra", "components": [{"type": "CoreProbe", "other": "holder"}]}]},
     "set": {"Kid/Extra:CoreProbe.count": 2}}]})"),
                                         "level.json");
  ASSERT_TRUE(r.ok) << r.message();
  // The added object refers to "holder", which lies outside the prefab. Read relative to the
  // prefab, as the prefab's own paths are, that name would find nothing.
  sd::GameObject* extra = sd::World::Get().Find("left/Kid/Extra");
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->GetComponent<CoreProbe>()->other.get(), sd::World::Get().Find("holder"))
      << "references read as in the enclosing file";
  EXPECT_EQ(extra->GetComponent<CoreProbe>()->count, 2) << "overrides reach the added objects";
  EXPECT_EQ(extra->transform().GetSiblingIndex(), 0);
}

TEST_F(SceneFiles, AnInstanceSetsItsObjectsOwnKeysAndItsRenamesKeepThePrefabsReferences) {
  // A "set" key without a component, such as "Kid:tag", changes the object itself. The rename to
  // "3" has two sides: keys within this "set" go on using "Kid", while the rest of the scene must
  // use the new path "left/3".
  auto r = sd::SceneLoader::LoadFromJson(json::parse(R"({"objects": [
    {"prefab": "prefabs/pair.json", "name": "left",
     "set": {"Kid:name": "3", "Kid:position": [0, 2, 0], "Kid:tag": "enemy", "Kid:CoreProbe.count": 7}},
    {"name": "holder", "components": [{"type": "CoreProbe", "other": "left/3"}]}]})"),
                                         "level.json");
  ASSERT_TRUE(r.ok) << r.message();
  sd::GameObject* kid = sd::World::Get().Find("left/3");
  ASSERT_NE(kid, nullptr);
  EXPECT_EQ(kid->tag, "enemy");
  EXPECT_EQ(kid->transform().localPosition(), sd::Vector3(0, 2, 0));
  EXPECT_EQ(kid->GetComponent<CoreProbe>()->count, 7) << "field overrides still find the prefab's name";
  EXPECT_EQ(sd::World::Get().Find("left")->GetComponent<CoreProbe>()->buddy.get(),
            kid->GetComponent<CoreProbe>())
      << "the prefab's own reference survives the rename";
  EXPECT_EQ(sd::World::Get().Find("holder")->GetComponent<CoreProbe>()->other.get(), kid);

  for (const char* bad : {R"({"Kid:name": ""})", R"({"Kid:colour": 1})"}) {
    sd::FreshStart();
    json scene = json::parse(R"({"objects": [{"prefab": "prefabs/pair.json", "name": "p"}]})");
    scene["objects"][0]["set"] = json::parse(bad);
    EXPECT_FALSE(sd::SceneLoader::LoadFromJson(scene, "level.json").ok) << bad;
  }
}

TEST_F(SceneFiles, EveryKindOfFaultIsRefusedWithFileObjectAndField) {
  // The message is searched for as a part of the whole report, so a case may give just the telling
  // words, as "expected a scene" does.
  struct Case {
    const char* scene;
    const char* message;
  };
  // Objects are named by their full path, so a fault in child b of a reads 'a/b'. An object
  // without a name is shown as '?', but a prefab instance without one is reported under 'pair'.
  // Faults inside added objects carry the instance's path too: 'pair/Kid/x'.
  const Case cases[] = {
      {R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
       "level.json: object 'a': unknown component type 'Nope'"},
      {R"({"objects": [{"name": "a", "components": [{"type": "CoreProbe", "speed": 1}]}]})",
       "level.json: object 'a', field 'CoreProbe.speed': 'CoreProbe' has no field 'speed'"},
      {R"({"objects": [{"name": "a", "children": [{"name": "b", "components": [{"type": "CoreProbe", "count": "x"}]}]}]})",
       "level.json: object 'a/b', field 'CoreProbe.count': expected an integer, found a text"},
      {R"({"objects": [{"name": "a", "components": [{"type": "CoreProbe", "other": "missing/x"}]}]})",
       "level.json: object 'a', field 'CoreProbe.other': reference \"missing/x\" names no object"},
      {R"({"objects": [{"name": "a", "components": [{"type": "CoreProbe", "buddy": "b"}]}, {"name": "b"}]})",
       "level.json: object 'a', field 'CoreProbe.buddy': object 'b' has no 'CoreProbe'"},
      {R"({"objects": [{"name": "a", "colour": 1}]})", "level.json: object 'a': unknown key \"colour\""},
      {R"({"objects": [{"prefab": "prefabs/none.json"}]})", "prefabs/none.json: cannot open file"},
      {R"({"objects": [{"components": []}]})", "level.json: object '?': every object needs a \"name\""},
      {R"({"objects": [{"name": "a", "set": {"Kid:CoreProbe.count": 1}}]})", "no child 'Kid'"},
      {R"({"things": []})", "expected a scene"},
      {R"({"objects": [{"prefab": "prefabs/pair.json", "add": {"Nope": []}}]})",
       "level.json: object 'pair': add \"Nope\": no child 'Nope'"},
      {R"({"objects": [{"prefab": "prefabs/pair.json", "add": {"Kid": [{"name": "x", "colour": 1}]}}]})",
       "level.json: object 'pair/Kid/x': unknown key \"colour\""},
  };
  // The root is remembered once and set again after the reset in each pass, so the cases that read
  // a prefab look in the test data.
  const std::string root = sd::Assets::Root();
  for (const Case& c : cases) {
    sd::FreshStart();
    sd::Assets::SetRoot(root);
    auto r = sd::SceneLoader::LoadFromJson(json::parse(c.scene), "level.json");
    EXPECT_FALSE(r.ok) << c.scene;
    EXPECT_NE(r.message().find(c.message), std::string::npos) << "got: " << r.message();
    // A scene is taken whole or not at all: in the 'a/b' case the parent is faultless, yet it must
    // not be left in the world either.
    EXPECT_TRUE(sd::World::Get().Objects().empty()) << "half-loaded: " << c.scene;
  }
}

TEST_F(SceneFiles, SyntaxErrorsNameTheLine) {
  auto built = sd::SceneLoader::Build("broken.json");
  ASSERT_EQ(built.errors.size(), 1u);
  EXPECT_NE(built.errors[0].find("broken.json:3:"), std::string::npos) << built.errors[0];
}

TEST_F(SceneFiles, WriterRoundTrips) {
  // The path "x/dup" fits both children and must mean the first, while "#second" picks the other
  // by id. Only the first is inactive, so activeSelf tells later which of the two a reference
  // reached, where the name could not.
  auto r = sd::SceneLoader::LoadFromJson(json::parse(R"({"objects": [
    {"name": "x", "tag": "AI", "layer": 2, "rotation": {"euler": [0, 90, 0]},
     "components": [{"type": "CoreProbe", "count": 3, "other": "x/dup", "enabled": false}],
     "children": [{"name": "dup", "active": false}, {"name": "dup", "id": "second"}]},
    {"name": "y", "components": [{"type": "CoreProbe", "other": "#second"}]}]})"));
  ASSERT_TRUE(r.ok) << r.message();
  // Two children share a path: the writer must tell them apart by id.
  json first = sd::SceneWriter::Write(sd::World::Get().Roots());
  // The written JSON is a value of its own, so the world can be emptied and built again from
  // nothing but that text.
  sd::FreshStart();
  auto again = sd::SceneLoader::LoadFromJson(first);
  ASSERT_TRUE(again.ok) << again.message() << "\n" << first.dump(2);
  // The second writing must equal the first, which shows that loading the writer's output loses
  // and adds nothing that the writer records.
  EXPECT_EQ(sd::SceneWriter::Write(sd::World::Get().Roots()), first);
  auto* x = sd::World::Get().Find("x")->GetComponent<CoreProbe>();
  EXPECT_EQ(x->other->name, "dup");
  EXPECT_FALSE(x->other->activeSelf());  // the first "dup", not the second
  EXPECT_TRUE(sd::World::Get().Find("y")->GetComponent<CoreProbe>()->other->activeSelf());
  EXPECT_FALSE(x->enabled());
}

TEST_F(SceneFiles, ALoadRequestedMidFrameHappensAfterItAndKeepsSurvivors) {
  // The list gives scenes their build index: 0 is the scene with the object "first", 1 the one
  // with "second". These two names show below which scene is in the world.
  sd::SceneManager::SetBuildList({"one.json", "two.json"});
  std::string error;
  ASSERT_TRUE(sd::SceneManager::LoadNow(0, error)) << error;
  sd::GameObject* keeper = sd::World::Get().CreateObject("keeper");
  sd::DontDestroyOnLoad(keeper);
  // A static keeps its value when the test is repeated in the same process, so it is set to 0
  // explicitly on each run.
  static int written = 0;
  written = 0;
  sd::SceneManager::LoadScene(1);
  written = 5;  // a static written after the request still holds when the scene changes
  // LoadScene only leaves a request. Until the next Step the old index and the old objects stay
  // valid, so code after the call can go on using them.
  EXPECT_EQ(sd::SceneManager::activeBuildIndex(), 0);
  EXPECT_NE(sd::World::Get().Find("first"), nullptr);
  sd::World::Get().Step(0.02);
  EXPECT_EQ(sd::SceneManager::activeBuildIndex(), 1);
  EXPECT_EQ(sd::World::Get().Find("first"), nullptr);
  EXPECT_NE(sd::World::Get().Find("second"), nullptr);
  EXPECT_NE(sd::World::Get().Find("keeper"), nullptr);
  EXPECT_EQ(written, 5);

  auto op = sd::SceneManager::LoadSceneAsync(0);
  int frames = 0;
  // Starting below zero lets the first comparison pass even at progress 0. After that, each value
  // must be at least the one before it.
  float last = -1;
  // The limit of ten frames turns a load that never finishes into a failed check instead of an
  // endless loop.
  while (!op->isDone() && frames < 10) {
    EXPECT_GE(op->progress(), last);
    last = op->progress();
    sd::World::Get().Step(0.02);
    ++frames;
  }
  EXPECT_TRUE(op->isDone());
  // At least two steps means that the load was still unfinished after the first one, so it really
  // is spread over frames.
  EXPECT_GE(frames, 2);
  EXPECT_EQ(op->progress(), 1.0f);
  EXPECT_NE(sd::World::Get().Find("first"), nullptr);
}

// Reading each root prefab in a step of its own (the web build's loads) builds the same scene,
// with the same errors, over more steps.
TEST_F(SceneFiles, RootPrefabsReadApartGiveTheSameSceneInMoreSteps) {
  struct Built {
    int steps = 0;
    std::vector<std::string> names, errors;
  };
  // `apartOver` is a file size: a prefab file above it is read in a step of its own.
  auto build = [](size_t apartOver) {
    sd::SceneBuildJob job("prefab_roots.json");
    Built b;
    while (!job.Step(100, apartOver)) ++b.steps;
    // The loop counts the calls that left work to do; the call that finished the job is added
    // here.
    ++b.steps;
    sd::BuiltScene scene = job.Take();
    for (const auto& o : scene.objects) b.names.push_back(o->name);
    b.errors = scene.errors;
    return b;
  };
  // These are the two extremes, no file read apart and every file read apart. With 1024 in
  // between, three steps remain: building up to the missing prefab, the failed attempt to read it,
  // and building the rest.
  const Built together = build(sd::SceneBuildJob::kNeverApart), apart = build(0);
  EXPECT_EQ(together.steps, 1);
  // pair.json is smaller than a kilobyte; missing.json cannot be sized, so it is read apart.
  EXPECT_EQ(build(1024).steps, 3);
  // One step reads pair.json, one fails to read missing.json; the build steps stop before each.
  EXPECT_EQ(apart.steps, 5);
  EXPECT_EQ(apart.names, together.names);
  // Each Kid follows its own parent, so the order is depth first. The prefab that cannot be read
  // adds no name, but the objects around it are still built.
  EXPECT_EQ(apart.names, (std::vector<std::string>{"first", "left", "Kid", "right", "Kid", "last"}));
  EXPECT_EQ(apart.errors, together.errors);
  ASSERT_EQ(apart.errors.size(), 1u);
  EXPECT_NE(apart.errors[0].find("prefabs/missing.json"), std::string::npos) << apart.errors[0];
}

// Building in slices that may stop inside a tree (the web build's loads) makes the same objects,
// references and errors as a build in one go; a share of one object makes one object a step.
TEST_F(SceneFiles, ATreeBuiltInSlicesIsTheSameAsInOneGo) {
  // The names show the order of building; the written scene also covers fields and references,
  // which could differ while the names agree.
  struct Built {
    int steps = 0;
    std::string scene;
    std::vector<std::string> names, errors;
  };
  // Without a share, the job runs with room for 1000 objects a step, which is the reference build.
  // With one, StepWithin may stop between the objects of a single tree.
  auto build = [](const char* file, std::optional<sd::SceneBuildJob::Share> share) {
    sd::SceneBuildJob job(file);
    Built b;
    while (!(share ? job.StepWithin(*share) : job.Step(1000))) ++b.steps;
    ++b.steps;
    sd::BuiltScene scene = job.Take();
    for (const auto& o : scene.objects) b.names.push_back(o->name);
    b.scene = sd::SceneWriter::Write(scene.roots).dump();
    b.errors = scene.errors;
    return b;
  };
  struct Case {
    const char* file;
    sd::SceneBuildJob::Share share;
  };
  // The first number of a share is how many objects a step may build, and the last is the file
  // size above which a prefab is read apart. The values run from the smallest slices to one large
  // enough for the whole tree.
  const Case cases[] = {
      {"tree.json", {1, 0, sd::SceneBuildJob::kNeverApart}},
      {"tree.json", {3, 0, 0}},  // every prefab file parsed in a step of its own
      {"tree.json", {1000, 0, sd::SceneBuildJob::kNeverApart}},
      {"prefab_roots.json", {1, 0, 0}},
      {"prefab_roots.json", {2, 0, sd::SceneBuildJob::kNeverApart}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " share " + std::to_string(c.share.objects));
    const Built whole = build(c.file, std::nullopt), sliced = build(c.file, c.share);
    EXPECT_EQ(sliced.names, whole.names);
    EXPECT_EQ(sliced.scene, whole.scene);
    EXPECT_EQ(sliced.errors, whole.errors);
    if (c.share.objects == 1) {
      // With one object a step, the number of steps must exceed the number of objects: at least 12
      // for the 11 objects of tree.json.
      EXPECT_GT(sliced.steps, static_cast<int>(whole.names.size()));
    } else if (c.share.objects == 1000) {
      EXPECT_EQ(sliced.steps, 1);
    }
  }
  const Built tree = build("tree.json", std::nullopt);
  // The text after << is evaluated only when the check fails, and then the list has a first entry.
  EXPECT_TRUE(tree.errors.empty()) << tree.errors[0];
  EXPECT_EQ(tree.names.size(), 11u);
}

// A job given up half-way through a tree frees what it built.
TEST_F(SceneFiles, ABuildGivenUpInsideATreeLeavesNothingBehind) {
  {
    sd::SceneBuildJob job("tree.json");
    // Two steps of two objects cannot finish a tree of 11, so both calls return false and the job
    // is destroyed in the middle of it at the closing brace.
    EXPECT_FALSE(job.StepWithin({2, 0, sd::SceneBuildJob::kNeverApart}));
    EXPECT_FALSE(job.StepWithin({2, 0, sd::SceneBuildJob::kNeverApart}));
  }
  EXPECT_TRUE(sd::World::Get().Objects().empty());
}

// A plain load cut into slices holds the world: the old scene stays until the new one is built,
// and the hooks run as in a load in one go, every Awake before any Start.
TEST_F(SceneFiles, ALoadInSlicesHoldsTheWorldAndWakesAsInOneGo) {
  // Runs one complete change from one.json to tree.json and returns the hooks it recorded. The
  // counters are added to, not reset, so both runs can share `oldStays`.
  auto journal = [](bool sliced, int* slices, int* oldStays) {
    const std::string root = sd::Assets::Root();
    sd::FreshStart();
    sd::Assets::SetRoot(root);
    sd::SceneManager::SetBuildList({"one.json", "tree.json"});
    std::string error;
    EXPECT_TRUE(sd::SceneManager::LoadNow(0, error)) << error;
    // Counts the observer's calls. It has to stay 0 as long as slices remain and be exactly 1 at
    // the end.
    int loaded = 0;
    sd::SceneManager::SetLoadedObserver([&](int) { ++loaded; });
    auto* scenes = sd::World::Get().Find<sd::SceneSystem>();
    // The shortest slices: one object built, one root destroyed or one hook run in each.
    if (sliced) scenes->sliceMilliseconds = 1e-9;
    // Cleared after the first scene is in place, so the journal starts with the change under test.
    sdtest::Journal().clear();
    sd::SceneManager::LoadScene(1);
    sd::World::Get().Step(0.02);
    // In the run without slices, Step has already done everything and this loop is not entered. In
    // the other, Step merely begins the load and each Continue does one more slice, with a limit
    // in case it never ends.
    while (scenes->busy()) {
      if (sd::World::Get().Find("first")) ++*oldStays;
      EXPECT_EQ(loaded, 0);
      scenes->Continue();
      ++*slices;
      if (*slices > 100) break;
    }
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(sd::World::Get().Find("first"), nullptr);
    EXPECT_EQ(sd::SceneManager::activeBuildIndex(), 1);
    // One more frame is recorded, so the two journals are also compared on what happens once the
    // world moves again.
    sd::World::Get().Step(0.02);
    return sdtest::Journal();
  };
  int slicesWhole = 0, slices = 0, oldStays = 0;
  const std::vector<std::string> whole = journal(false, &slicesWhole, &oldStays);
  const std::vector<std::string> sliced = journal(true, &slices, &oldStays);
  EXPECT_EQ(slicesWhole, 0);
  // tree.json has 11 objects and each takes a slice, so the old scene must be seen at least 11
  // times.
  EXPECT_GE(oldStays, 11) << "the old scene stays while the new one is built, an object a slice";
  // More slices than sightings of the old scene: the work goes on after it is gone, with the new
  // scene's hooks.
  EXPECT_GT(slices, oldStays);
  EXPECT_EQ(sliced, whole);
  ASSERT_GE(whole.size(), 3u);
  EXPECT_EQ(whole[0], "before.Awake");
  EXPECT_EQ(std::find(whole.begin(), whole.end(), "cell.Awake"), whole.end()) << "inactive objects sleep";
}

TEST_F(SceneFiles, ARefusedSceneLeavesTheCurrentOneInPlace) {
  sd::SceneManager::SetBuildList({"one.json", "broken.json"});
  std::string error;
  ASSERT_TRUE(sd::SceneManager::LoadNow(0, error));
  sd::LogCapture log;
  // The new scene has to be built without errors before the current one is touched. Clearing the
  // world first would leave the game with no scene at all after a faulty file.
  EXPECT_FALSE(sd::SceneManager::LoadNow(1, error));
  EXPECT_NE(error.find("broken.json:3:"), std::string::npos);
  EXPECT_NE(sd::World::Get().Find("first"), nullptr);
  EXPECT_EQ(sd::SceneManager::activeBuildIndex(), 0);
}

}  // namespace

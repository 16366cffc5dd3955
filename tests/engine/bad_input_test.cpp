// Hostile scene and prefab files: each is refused with one message naming file, object and field,
// quickly, and nothing of it reaches the world.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Material.h"
#include "engine/runtime/StandardSystems.h"
#include "tests/engine/probe.h"

namespace {

using nlohmann::json;

// Numeric fields of every width a component may declare.
class NumberProbe : public sd::Behaviour {
  SD_COMPONENT(NumberProbe)

 public:
  int count = 0;
  std::uint8_t small = 0;
  std::int16_t medium = 0;
  float speed = 0;
  double precise = 0;
  sd::Vector3 offset{0};
  void Add(int n) { count += n; }
};
SD_REGISTER_COMPONENT(NumberProbe)
void NumberProbe::Register(sd::TypeBuilder<NumberProbe>& t) {
  // The JSON key comes from the name given here, and messages print it after the type, as in
  // 'NumberProbe.count'. The operation test finds "Add" by the same kind of lookup, so renaming an
  // entry breaks scene text and expected messages alike.
  t.field("count", &NumberProbe::count)
      .field("small", &NumberProbe::small)
      .field("medium", &NumberProbe::medium)
      .field("speed", &NumberProbe::speed)
      .field("precise", &NumberProbe::precise)
      .field("offset", &NumberProbe::offset)
      .op("Add", &NumberProbe::Add);
}

// Files served from memory: a test's scene and its prefabs, nothing from disk.
class BadInput : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::FreshStart(); }

  // The map moves into the lambda, so the provider owns its files for as long as it is installed.
  // A path outside the map yields nullopt, which stands for a file that does not exist.
  void Serve(std::map<std::string, std::string> files) {
    sd::Assets::SetFileProvider(
        [files = std::move(files)](const std::string& path) -> std::optional<std::string> {
          auto it = files.find(path);
          if (it == files.end()) return std::nullopt;
          return it->second;
        });
  }
  // Loads "level.json" from the served files; the message, empty when the load succeeded.
  static std::string LoadLevel() {
    auto r = sd::SceneLoader::Load("level.json");
    return r.ok ? std::string() : r.message();
  }
};

std::string Repeat(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// A prefab holding `copies` instances of the next one, `levels` deep: copies^levels objects.
std::map<std::string, std::string> Fanout(int copies, int levels) {
  // Each file pN lists p(N+1) `copies` times, and the last one is a plain leaf, so the chain ends
  // without a cycle. Fanout(4, 10) makes p0 to p9 with four children each, p10 as the leaf and
  // level.json: twelve small files that would expand to 4^10 = 1,048,576 leaves.
  std::map<std::string, std::string> files;
  for (int i = 0; i < levels; ++i) {
    std::string kids;
    for (int c = 0; c < copies; ++c)
      kids += (c ? "," : "") + ("{\"prefab\": \"p" + std::to_string(i + 1) + ".json\"}");
    files["p" + std::to_string(i) + ".json"] = "{\"name\": \"n\", \"children\": [" + kids + "]}";
  }
  files["p" + std::to_string(levels) + ".json"] = R"({"name": "leaf"})";
  files["level.json"] = R"({"objects": [{"prefab": "p0.json"}]})";
  return files;
}

TEST_F(BadInput, EachMalformedFileGetsOneMessageNamingFileObjectAndField) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    // A fragment to look for, not the whole text; some cases leave out the file and object prefix.
    std::string message;
  };
  // Three references instead of one, because following them would triple the objects at every
  // level, and reporting each one at every level would flood the message.
  const std::string selfInclude =
      R"({"name": "s", "children": [{"prefab": "self.json"}, {"prefab": "self.json"},
                                                                {"prefab": "self.json"}]})";
  // Positions are line:column, counted from 1. In the 1e400 case the number starts at column 33 of
  // the second line. In the nesting case the brackets start at column 13, so column 524 is the
  // 512th bracket; with the outer object as level 1, that bracket opens level 513, the first one
  // past the limit. Integer cases use values that a plain cast would hide: 4294967297 is 2^32 + 1
  // and would wrap to 1 in an int, and 18446744073709551615 would become -1 in a short.
  const Case cases[] = {
      {"a prefab that includes itself three times",
       {{"level.json", R"({"objects": [{"prefab": "self.json"}]})"}, {"self.json", selfInclude}},
       R"(self.json: object 's': prefab "self.json" includes itself: "self.json" -> "self.json")"},
      {"prefabs that include each other",
       {{"level.json", R"({"objects": [{"name": "top", "children": [{"prefab": "a.json"}]}]})"},
        {"a.json", R"({"name": "A", "children": [{"prefab": "b.json"}]})"},
        {"b.json", R"({"name": "B", "children": [{"prefab": "a.json"}]})"}},
       R"(b.json: object 'top/A/B': prefab "a.json" includes itself: "a.json" -> "b.json" -> "a.json")"},
      {"prefabs that multiply without a cycle", Fanout(4, 10),
       "more than 100000 objects (prefabs including others many times over?)"},
      {"a number beyond a double in a scene",
       {{"level.json", "{\"objects\": [\n  {\"name\": \"a\", \"position\": [0, 1e400, 0]}]}"}},
       "level.json:2:33: number 1e400 is beyond the range of a double"},
      {"a number beyond a double in a prefab",
       {{"level.json", R"({"objects": [{"prefab": "p.json"}]})"},
        {"p.json", "{\"name\": \"p\",\n\"scale\": -1e999}"}},
       "level.json: prefab \"p.json\": p.json:2:10: number -1e999 is beyond the range of a double"},
      {"nesting deeper than the reader takes",
       {{"level.json", "{\"objects\": " + Repeat("[", 20000) + Repeat("]", 20000) + "}"}},
       "level.json:1:524: nested too deeply (more than 512 levels"},
      {"a layer beyond an int",
       {{"level.json", R"({"objects": [{"name": "a", "layer": 4294967297}]})"}},
       "level.json: object 'a', field 'layer': integer 4294967297 is out of range (this field holds "
       "-2147483648 to 2147483647)"},
      {"a layer in range of an int but not of the layers",
       {{"level.json", R"({"objects": [{"name": "a", "layer": 32}]})"}},
       "level.json: object 'a': \"layer\" must be 0 to 31"},
      {"a float too large for an int field",
       {{"level.json",
         R"({"objects": [{"name": "a", "components": [{"type": "NumberProbe", "count": 1e19}]}]})"}},
       "level.json: object 'a', field 'NumberProbe.count': integer 1e+19 is out of range (this field holds "
       "-2147483648 to 2147483647)"},
      {"a fraction in an int field",
       {{"level.json",
         R"({"objects": [{"name": "a", "components": [{"type": "NumberProbe", "count": 2.5}]}]})"}},
       "level.json: object 'a', field 'NumberProbe.count': expected an integer, found 2.5"},
      {"a negative number in an unsigned byte",
       {{"level.json",
         R"({"objects": [{"name": "a", "components": [{"type": "NumberProbe", "small": -1}]}]})"}},
       "field 'NumberProbe.small': integer -1 is out of range (this field holds 0 to 255)"},
      {"a literal beyond 64 bits in a short",
       {{"level.json",
         R"({"objects": [{"name": "a", "components": [{"type": "NumberProbe", "medium": 18446744073709551615}]}]})"}},
       "field 'NumberProbe.medium': integer 18446744073709551615 is out of range (this field holds -32768 to "
       "32767)"},
      {"a number beyond a float",
       {{"level.json",
         R"({"objects": [{"name": "a", "components": [{"type": "NumberProbe", "speed": 1e39}]}]})"}},
       "level.json: object 'a', field 'NumberProbe.speed': number 1e+39 is beyond the range of a float"},
      {"a vector element beyond a float",
       {{"level.json",
         R"({"objects": [{"name": "a", "children": [{"name": "b", "position": [0, -3e38, 1e300]}]}]})"}},
       "level.json: object 'a/b', field 'position': number 1e+300 is beyond the range of a float"},
      {"a prefab path that climbs out of the assets folder",
       {{"level.json",
         R"({"objects": [{"name": "a", "children": [{"prefab": "prefabs/../../secret.json"}]}]})"}},
       R"(level.json: object 'a': prefab "prefabs/../../secret.json": "prefabs/../../secret.json": refused: a path )"
       R"(that climbs out of the assets folder with "..")"},
      {"an absolute prefab path",
       {{"level.json", R"({"objects": [{"prefab": "/etc/passwd"}]})"}},
       R"(refused: an absolute path; content names files below the assets folder)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole test, not once per case, so each case needs its own clean
    // start; otherwise objects from one case could fail the empty-world check of another.
    sd::FreshStart();
    Serve(c.files);
    const std::string message = LoadLevel();
    // LoadLevel returns an empty string on success, which cannot contain the expected text, so
    // this check also proves that the load failed.
    EXPECT_NE(message.find(c.message), std::string::npos) << "got: " << message.substr(0, 2000);
    // Fewer than three line breaks keeps the report short even where the same fault can be reached
    // along many paths, as with the prefab that includes itself three times.
    EXPECT_LT(std::count(message.begin(), message.end(), '\n'), 3) << message.substr(0, 2000);
    // Checked after a failed load: objects built before the fault was found must not stay behind.
    EXPECT_TRUE(sd::World::Get().Objects().empty());
  }
}

TEST_F(BadInput, TenThousandNestedObjectsAreRefusedAsTooDeepNotByTheStack) {
  json doc = {{"name", "leaf"}};
  // Wraps from the inside out, so the leaf ends up below 10,000 parents. Handing over a built
  // document skips the text reader and its 512-level limit, which leaves the limit on object depth
  // as the one under test. Moving the subtree avoids copying it again at every step.
  for (int i = 0; i < 10000; ++i) doc = {{"name", "n"}, {"children", json::array({std::move(doc)})}};
  auto r = sd::SceneLoader::LoadFromJson({{"objects", json::array({std::move(doc)})}}, "deep.json");
  ASSERT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u) << r.message().substr(0, 2000);
  // rfind with position 0 matches only at the start of the string, so this is a prefix test. The
  // rest of the object path is left open.
  EXPECT_EQ(r.errors[0].rfind("deep.json: object 'n", 0), 0u) << r.errors[0].substr(0, 300);
  EXPECT_NE(r.errors[0].find("objects nested too deeply (more than 100 levels)"), std::string::npos);

  // A hundred levels is still a scene.
  json ok = {{"name", "leaf"}};
  // Ninety-nine wrappers plus the leaf make exactly 100 levels, the deepest scene accepted, so an
  // off-by-one in the limit shows up here.
  for (int i = 0; i < 99; ++i) ok = {{"name", "n"}, {"children", json::array({std::move(ok)})}};
  EXPECT_TRUE(sd::SceneLoader::LoadFromJson({{"objects", json::array({std::move(ok)})}}).ok);
}

TEST_F(BadInput, ManyFaultsInOneFileArePrintedUpToALimitWithACount) {
  std::string objects;
  // Each of the 500 objects carries one fault, the key "x".
  for (int i = 0; i < 500; ++i)
    objects += (i ? "," : "") + ("{\"name\": \"o" + std::to_string(i) + "\", \"x\": 1}");
  auto r = sd::SceneLoader::LoadFromJson(json::parse("{\"objects\": [" + objects + "]}"), "many.json");
  // Fifty messages are kept and one closing line counts the rest: 500 - 50 = 450, so 51 entries in
  // all.
  ASSERT_EQ(r.errors.size(), 51u);
  EXPECT_EQ(r.errors.back(), "... and 450 more errors");
}

TEST_F(BadInput, OperationArgumentsAreRangeCheckedLikeFields) {
  const sd::OpInfo* add = sd::TypeOf<NumberProbe>().FindOp("Add");
  ASSERT_TRUE(add);
  // Two integers too large for an int, one of them written with an exponent, and one fraction. A
  // new context for each value keeps the error count at exactly one per argument.
  for (const char* arg : {"4294967297", "1e10", "2.5"}) {
    sd::LoadContext ctx;
    ctx.file = "s.jsonl";
    EXPECT_FALSE(sd::ArgFromJson(json::parse(arg), add->arg, ctx)) << arg;
    ASSERT_EQ(ctx.errors.size(), 1u) << arg;
  }
  sd::LoadContext ctx;
  EXPECT_EQ(sd::ArgFromJson(json::parse("-7"), add->arg, ctx), sd::OpArg{-7});
  // A number written with a decimal point is accepted when its value is whole: 3.0 becomes the int
  // 3, while 2.5 above is refused.
  EXPECT_EQ(sd::ArgFromJson(json::parse("3.0"), add->arg, ctx), sd::OpArg{3});
}

TEST(ContentPaths, OnlyPathsBelowTheAssetsFolderAreContent) {
  // Dots alone are no reason to refuse: only a path part that is exactly ".." climbs, so
  // "a..b.json", "..." and "..json" pass.
  for (const char* good : {"scenes/start.json", "prefabs/a..b.json", "a/.../b.json", "..json"})
    EXPECT_EQ(sd::Assets::ContentPathProblem(good), "") << good;
  // The rule looks at the form of the path, not where it ends up: "scenes/.." is refused although
  // it would only lead back to the assets folder. Backslashes and drive letters are refused on
  // every platform, so content behaves the same everywhere.
  for (const char* bad : {"", "/etc/passwd", "..", "../x.json", "scenes/../../x.json", "scenes/..",
                          "a\\..\\b", "C:/x.json", "\\\\server\\share"})
    EXPECT_NE(sd::Assets::ContentPathProblem(bad), "") << bad;
  std::string error;
  EXPECT_FALSE(sd::Assets::ReadContentJson("../tests/engine/data/one.json", error));
  // Checking the wording matters, because a file that is simply not found would make the read fail
  // as well.
  EXPECT_NE(error.find("refused: a path that climbs out"), std::string::npos) << error;
  EXPECT_FALSE(
      sd::Assets::ReadContentJson(std::string(SD_SOURCE_DIR) + "/tests/engine/data/one.json", error));
  EXPECT_NE(error.find("refused: an absolute path"), std::string::npos) << error;
  EXPECT_TRUE(sd::Assets::ReadContentJson("settings.json", error)) << error;
  // Asset names and the settings' build list are content too.
  EXPECT_FALSE(sd::Assets::Load<sd::Material>("../../tests/engine/data/one", error));
  EXPECT_NE(error.find("refused: a path that climbs out"), std::string::npos) << error;
  // Answers every path with the same settings text. The first scene in the list is valid and the
  // second is absolute, so the error must name index 1, counted from zero.
  sd::Assets::SetFileProvider([](const std::string&) -> std::optional<std::string> {
    return R"({"buildScenes": ["scenes/start.json", "/home/someone/level.json"]})";
  });
  // Drops the text left by the failed Load above, so the exact comparison below sees only what
  // LoadSettings wrote.
  error.clear();
  EXPECT_FALSE(sd::SceneManager::LoadSettings("settings.json", error));
  EXPECT_EQ(error,
            "settings.json: field 'buildScenes[1]': refused: an absolute path; content names files below the "
            "assets folder");
  // The provider is shared static state and this test has no fixture to clear it. Left in place,
  // it would go on answering later reads with the settings text.
  sd::Assets::SetFileProvider(nullptr);
}

}  // namespace

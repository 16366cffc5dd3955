#include "engine/core/Registry.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Assets.h"
#include "tests/engine/probe.h"

namespace {

using nlohmann::json;

// Reference values behind accessors: the setter sees every value once the scene's references have
// resolved.
class RefHolder : public sd::Behaviour {
  SD_COMPONENT(RefHolder)

 public:
  sd::Ref<sd::Transform> anchor() const { return anchor_; }
  void setAnchor(const sd::Ref<sd::Transform>& a) {
    anchor_ = a;
    ++anchorSets;
  }
  std::vector<sd::Ref<sd::GameObject>> marks() const { return marks_; }
  void setMarks(std::vector<sd::Ref<sd::GameObject>> m) { marks_ = std::move(m); }
  int anchorSets = 0;

 private:
  sd::Ref<sd::Transform> anchor_;
  std::vector<sd::Ref<sd::GameObject>> marks_;
};
SD_REGISTER_COMPONENT_BASE(RefHolder, sd::Behaviour)
void RefHolder::Register(sd::TypeBuilder<RefHolder>& t) {
  t.property("anchor", &RefHolder::anchor, &RefHolder::setAnchor)
      .property("marks", &RefHolder::marks, &RefHolder::setMarks);
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { sd::World::Reset(); }
  void TearDown() override { sd::World::Reset(); }
};

TEST_F(Registry, ReferencePropertiesReachTheSetterResolved) {
  auto r = sd::SceneLoader::LoadFromJson(json::parse(R"({"objects": [
    {"name": "holder", "components": [{"type": "RefHolder", "anchor": "holder/Tip", "marks": ["a", "#b"]}],
     "children": [{"name": "Tip"}]},
    {"name": "a"}, {"name": "b", "id": "b"}]})"),
                                         "level.json");
  ASSERT_TRUE(r.ok) << r.message();
  sd::GameObject* holder = sd::World::Get().Find("holder");
  auto* h = holder->GetComponent<RefHolder>();
  EXPECT_EQ(h->anchor().get(), &sd::World::Get().Find("holder/Tip")->transform());
  EXPECT_EQ(h->anchorSets, 1);
  ASSERT_EQ(h->marks().size(), 2u);
  EXPECT_EQ(h->marks()[0].get(), sd::World::Get().Find("a"));
  EXPECT_EQ(h->marks()[1].get(), sd::World::Get().Find("b"));

  // A copy refers to its own child, not to the original's.
  sd::GameObject* copy = sd::World::Get().Instantiate(*holder);
  auto* c = copy->GetComponent<RefHolder>();
  EXPECT_EQ(c->anchor().get(), &copy->transform().Find("Tip")->gameObject().transform());
  EXPECT_EQ(c->marks()[0].get(), sd::World::Get().Find("a"));
}

TEST_F(Registry, AnUnresolvedReferencePropertyIsReportedAndNotSet) {
  auto r = sd::SceneLoader::LoadFromJson(
      json::parse(R"({"objects": [{"name": "holder", "components": [{"type": "RefHolder", "anchor": "nowhere"}]}]})"),
      "level.json");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message().find("level.json: object 'holder', field 'RefHolder.anchor': reference \"nowhere\" names "
                             "no object"),
            std::string::npos)
      << r.message();
}

}  // namespace
namespace {
TEST(RegistryTmp, OverrideNull) {
  sd::World::Reset();
  sd::Assets::SetRoot(std::string(SD_SOURCE_DIR) + "/tests/engine/data");
  auto r = sd::SceneLoader::LoadFromJson(json::parse(R"({"objects": [
    {"prefab": "prefabs/pair.json", "name": "left", "set": {":CoreProbe.buddy": null}}]})"), "level.json");
  ASSERT_TRUE(r.ok) << r.message();
  EXPECT_EQ(sd::World::Get().Find("left")->GetComponent<sdtest::CoreProbe>()->buddy.get(), nullptr);
  sd::World::Reset();
}
}

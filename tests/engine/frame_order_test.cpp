// The frame's per-frame hooks: which behaviours get them, in what order, and what changes during
// a pass do; and the cached world poses and active flags the frame reads.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/runtime/StandardSystems.h"

namespace sdtest {

// Logs its Update as "<label>" and runs `onUpdate` after logging.
class FrameProbe : public sd::Behaviour {
  SD_COMPONENT(FrameProbe)

 public:
  std::string label;
  std::function<void()> onUpdate;
  std::vector<std::string>* log = nullptr;
  void Update() override {
    if (log) log->push_back(label);
    if (onUpdate) onUpdate();
  }
};

// Only LateUpdate of its own; Update through a registered base it inherits from.
class LateOnly : public sd::Behaviour {
  SD_COMPONENT(LateOnly)

 public:
  void LateUpdate() override {}
};
class InheritsUpdate : public FrameProbe {
  SD_COMPONENT(InheritsUpdate)
};
class NoHooks : public sd::Behaviour {
  SD_COMPONENT(NoHooks)
};

SD_REGISTER_COMPONENT_BASE(FrameProbe, sd::Behaviour)
void FrameProbe::Register(sd::TypeBuilder<FrameProbe>&) {}
SD_REGISTER_COMPONENT_BASE(LateOnly, sd::Behaviour)
void LateOnly::Register(sd::TypeBuilder<LateOnly>&) {}
SD_REGISTER_COMPONENT_BASE(InheritsUpdate, FrameProbe)
void InheritsUpdate::Register(sd::TypeBuilder<InheritsUpdate>&) {}
SD_REGISTER_COMPONENT_BASE(NoHooks, sd::Behaviour)
void NoHooks::Register(sd::TypeBuilder<NoHooks>&) {}

namespace {

using sd::World;

class FrameOrder : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::ResetAll(); }

  FrameProbe* Probe(sd::GameObject* go, const std::string& label) {
    auto* p = go->AddComponent<FrameProbe>();
    p->label = label;
    p->log = &log;
    return p;
  }
  std::vector<std::string> Frame() {
    log.clear();
    World::Get().Step(0.02);
    return log;
  }
  std::vector<std::string> log;
};

TEST(FrameHooks, ATypeIsCalledForTheHooksItOrABaseOverrides) {
  EXPECT_EQ(sd::TypeOf<FrameProbe>().frameHooks, sd::kUpdateHook);
  EXPECT_EQ(sd::TypeOf<LateOnly>().frameHooks, sd::kLateUpdateHook);
  EXPECT_EQ(sd::TypeOf<InheritsUpdate>().frameHooks, sd::kUpdateHook);
  EXPECT_EQ(sd::TypeOf<NoHooks>().frameHooks, 0);
}

TEST_F(FrameOrder, ObjectsInTheOrderTheWorldTookThemThenComponentsInTheirOrder) {
  sd::GameObject* a = World::Get().CreateObject("a");
  sd::GameObject* b = World::Get().CreateObject("b");
  Probe(b, "b1");
  Probe(a, "a1");
  Probe(a, "a2");  // added after b's: still before it, as a's
  Frame();         // Start
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a1", "a2", "b1"}));
}

TEST_F(FrameOrder, ChangesDuringAPassTakeEffectAsAWalkOverTheObjectsWouldSeeThem) {
  sd::GameObject* first = World::Get().CreateObject("first");
  sd::GameObject* middle = World::Get().CreateObject("middle");
  sd::GameObject* last = World::Get().CreateObject("last");
  FrameProbe* f = Probe(first, "first");
  FrameProbe* m = Probe(middle, "middle");
  FrameProbe* l = Probe(last, "last");
  Frame();
  ASSERT_EQ(Frame(), (std::vector<std::string>{"first", "middle", "last"}));

  // Switched off by one called before it: skipped at once.
  f->onUpdate = [&] { l->setEnabled(false); };
  EXPECT_EQ(Frame(), (std::vector<std::string>{"first", "middle"}));
  // Switched back on before its turn: called in the same pass; one that comes earlier waits.
  f->onUpdate = nullptr;
  m->onUpdate = [&] {
    l->setEnabled(true);
    f->setEnabled(false);
    f->setEnabled(true);
  };
  EXPECT_EQ(Frame(), (std::vector<std::string>{"first", "middle", "last"}));
  m->onUpdate = nullptr;
  // Destroyed at once by an earlier one: skipped, and the pass goes on.
  f->onUpdate = [&] { World::Get().DestroyImmediate(middle); };
  EXPECT_EQ(Frame(), (std::vector<std::string>{"first", "last"}));
  f->onUpdate = nullptr;
  EXPECT_EQ(Frame(), (std::vector<std::string>{"first", "last"}));
  // An object deactivated and activated again keeps its place.
  last->SetActive(false);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"first"}));
  last->SetActive(true);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"first", "last"}));
}

TEST_F(FrameOrder, OneThatJoinsBeforeTheCurrentOneWaitsAndTheCurrentOneIsNotCalledAgain) {
  sd::GameObject* first = World::Get().CreateObject("first");
  sd::GameObject* middle = World::Get().CreateObject("middle");
  sd::GameObject* last = World::Get().CreateObject("last");
  FrameProbe* f = Probe(first, "first");
  FrameProbe* m = Probe(middle, "middle");
  Probe(last, "last");
  Frame();
  // Off for a whole pass, so its place in the list is gone when it comes back.
  f->setEnabled(false);
  ASSERT_EQ(Frame(), (std::vector<std::string>{"middle", "last"}));
  m->onUpdate = [&] { f->setEnabled(true); };
  EXPECT_EQ(Frame(), (std::vector<std::string>{"middle", "last"}));
  m->onUpdate = nullptr;
  EXPECT_EQ(Frame(), (std::vector<std::string>{"first", "middle", "last"}));
}

TEST_F(FrameOrder, ANewBehaviourWaitsForItsStart) {
  sd::GameObject* a = World::Get().CreateObject("a");
  FrameProbe* p = Probe(a, "a");
  Frame();
  p->onUpdate = [&] {
    if (log.size() == 1) Probe(a, "added");
  };
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a"}));  // made during the pass: started next frame
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "added"}));
}

TEST(ActiveFlag, FollowsEveryParentAndNewParents) {
  sd::FreshStart();
  World& w = World::Get();
  sd::GameObject* root = w.CreateObject("root");
  sd::GameObject* mid = w.CreateObject("mid", &root->transform());
  sd::GameObject* leaf = w.CreateObject("leaf", &mid->transform());
  sd::GameObject* other = w.CreateObject("other");
  root->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  leaf->SetActive(false);
  root->SetActive(true);
  EXPECT_TRUE(mid->activeInHierarchy());
  EXPECT_FALSE(leaf->activeInHierarchy()) << "its own flag still holds it";
  leaf->SetActive(true);
  other->SetActive(false);
  mid->transform().SetParent(&other->transform());
  EXPECT_FALSE(leaf->activeInHierarchy()) << "under an inactive new parent";
  mid->transform().SetParent(nullptr);
  EXPECT_TRUE(leaf->activeInHierarchy());
  // Copies: an inactive part stays inactive, and so does everything under it.
  mid->transform().SetParent(&root->transform());
  mid->SetActive(false);
  sd::GameObject* copy = sd::Instantiate(*root);
  sd::Transform* copiedMid = copy->transform().GetChild(0);
  ASSERT_TRUE(copiedMid && copiedMid->GetChild(0));
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_FALSE(copiedMid->gameObject().activeInHierarchy());
  EXPECT_FALSE(copiedMid->GetChild(0)->gameObject().activeInHierarchy());
  copiedMid->gameObject().SetActive(true);
  EXPECT_TRUE(copiedMid->GetChild(0)->gameObject().activeInHierarchy());
  sd::ResetAll();
}

// World values worked out afresh from the local ones, the way the cache must agree with.
sd::Vector3 ReferencePosition(const sd::Transform& t) {
  glm::mat4 m(1);
  std::vector<const sd::Transform*> chain;
  for (const sd::Transform* c = &t; c; c = c->parent()) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const sd::Transform& c = **it;
    m = m * glm::translate(glm::mat4(1), c.localPosition()) * glm::mat4_cast(c.localRotation()) *
        glm::scale(glm::mat4(1), c.localScale());
  }
  return sd::Vector3(m[3]);
}

TEST(TransformCache, WorldValuesFollowEveryChangeOnTheWayToTheRoot) {
  sd::FreshStart();
  World& w = World::Get();
  sd::GameObject* top = w.CreateObject("top");
  sd::GameObject* mid = w.CreateObject("mid", &top->transform());
  sd::GameObject* leaf = w.CreateObject("leaf", &mid->transform());
  sd::GameObject* other = w.CreateObject("other");
  sd::Transform& t = leaf->transform();
  t.setLocalPosition({1, 2, 3});
  mid->transform().setLocalPosition({0, 1, 0});
  auto near = [&](const char* what) {
    SCOPED_TRACE(what);
    const sd::Vector3 want = ReferencePosition(t);
    EXPECT_NEAR(glm::distance(t.position(), want), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(t.InverseTransformPoint(t.position()), sd::Vector3(0)), 0, 1e-4f);
  };
  near("start");
  std::uint64_t v = t.worldVersion();
  top->transform().setLocalRotation(sd::math::Euler({0, 90, 0}));
  EXPECT_NE(t.worldVersion(), v);
  near("grandparent turned");
  top->transform().setLocalScale({2, 2, 2});
  near("grandparent scaled");
  EXPECT_NEAR(t.lossyScale().x, 2, 1e-6f);
  v = t.worldVersion();
  other->transform().setLocalPosition({9, 9, 9});
  top->transform().setLocalScale({2, 2, 2});  // the same value
  EXPECT_EQ(t.worldVersion(), v) << "nothing on its way to the root changed";
  const sd::Vector3 before = t.position();
  mid->transform().SetParent(&other->transform(), true);
  EXPECT_NEAR(glm::distance(t.position(), before), 0, 1e-4f) << "world pose kept";
  near("new parent");
  mid->transform().SetParent(&top->transform(), false);
  near("new parent, local values kept");
  const sd::Quaternion r = t.rotation();
  EXPECT_NEAR(std::abs(glm::dot(r, top->transform().rotation() * mid->transform().localRotation())), 1,
              1e-6f);
  sd::ResetAll();
}

}  // namespace
}  // namespace sdtest

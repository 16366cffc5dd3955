/*
 * Drives a real world one frame at a time and compares the hook calls its probe components write
 * to a shared journal with the exact order expected. Objects come from scene JSON or from the
 * fixture's helper, then Step, SetActive and the destroy calls move them through their lives. The
 * journal is global, so it has to be emptied between phases for an expectation to cover only the
 * calls since the last one. Each test starts from a fresh engine and ends with a full reset, since
 * the world, time scale and journal outlive a fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/runtime/StandardSystems.h"
#include "tests/engine/probe.h"

using sdtest::CoreProbe;
using sdtest::Journal;

namespace {

// Destroys itself at once from the hook its field names.
class SelfDestroyer : public sd::Behaviour {
  SD_COMPONENT(SelfDestroyer)

 public:
  std::string when = "Awake";
  void Awake() override { Check("Awake"); }
  void Update() override { Check("Update"); }
  void Check(const char* hook) {
    // The component may be gone when this returns, so neither Check nor the hooks that call it
    // touch a member afterwards.
    if (when == hook) sd::World::Get().DestroyImmediate(static_cast<sd::Component*>(this));
  }
};
SD_REGISTER_COMPONENT(SelfDestroyer)
void SelfDestroyer::Register(sd::TypeBuilder<SelfDestroyer>& t) { t.field("when", &SelfDestroyer::when); }

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::FreshStart();
    Journal().clear();
  }
  void TearDown() override { sd::ResetAll(); }

  // The label is set only after AddComponent has returned, so hooks that run inside that call do
  // not see it yet. The journal is cleared before the component is added, not after, so calling
  // this again also drops what earlier probes wrote.
  CoreProbe* Make(const std::string& label, sd::Transform* parent = nullptr) {
    auto* go = sd::World::Get().CreateObject(label, parent);
    Journal().clear();
    auto* p = go->AddComponent<CoreProbe>();
    p->label = label;
    return p;
  }
  // Hands over the journal and empties it, so two calls in a row give the entries and then
  // nothing.
  static std::vector<std::string> Take() {
    auto j = Journal();
    Journal().clear();
    return j;
  }
};

TEST_F(Lifecycle, SceneLoadRunsEveryAwakeBeforeAnyStartAndKeepsFrameOrder) {
  // Two active objects, a disabled component, and an inactive object.
  auto doc = nlohmann::json::parse(R"({"objects": [
    {"name": "a", "components": [{"type": "CoreProbe", "label": "a"},
                                 {"type": "CoreProbe", "label": "off", "enabled": false}]},
    {"name": "b", "components": [{"type": "CoreProbe", "label": "b"}]},
    {"name": "c", "active": false, "components": [{"type": "CoreProbe", "label": "c"}]}]})");
  auto r = sd::SceneLoader::LoadFromJson(doc);
  ASSERT_TRUE(r.ok) << r.message();
  // The disabled probe still gets Awake but no OnEnable, while the inactive object "c" gets
  // neither. Each object finishes its Awake and OnEnable pair before the next begins.
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"a.Awake", "a.OnEnable", "off.Awake", "b.Awake", "b.OnEnable"}));

  sd::World::Get().Step(0.02);  // one fixed step, but nothing has started yet
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                              "b.LateUpdate"}));
  // The same step length as before now gives a FixedUpdate, because both probes have had their
  // Start.
  sd::World::Get().Step(0.02);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                                              "a.LateUpdate", "b.LateUpdate"}));

  // First activation of the inactive object: Awake then, Start before its first Update.
  sd::World::Get().Find("c", true)->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  sd::GameObject* a = sd::World::Get().Find("a");
  a->SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable"}));  // the disabled one gets nothing
  // Index 1 is the probe labelled "off", second in the scene's component list.
  a->GetComponents<CoreProbe>()[1]->setEnabled(true);
  EXPECT_TRUE(Take().empty());  // inactive object: OnEnable waits for activation
  a->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnEnable", "off.OnEnable"}));
}

// The step is 0.02 s of scaled time. Ten frames of 0.02 at scale 0.5 make 0.1 s, so 5 steps; the
// long frame counts as 0.333 s, which holds 16 whole steps (0.32 s) and leaves a rest too short
// for another.
TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
  struct Case {
    float timeScale;
    double frame;
    int frames;
    int fixedSteps;
  };
  for (const Case& c : {Case{1, 0.02, 10, 10}, Case{0.5f, 0.02, 10, 5}, Case{0, 0.02, 10, 0},
                        Case{1, 1.0, 1, 16} /* a long frame is clamped to 1/3 s */}) {
    // A fresh engine for each case keeps leftover time and the last time scale out of the next
    // count.
    sd::FreshStart();
    Make("p");
    // A zero-length frame gets Start out of the way without adding time, so the first counted
    // frame can already run FixedUpdate.
    sd::World::Get().Step(0);  // Start
    Journal().clear();
    sd::Time::setTimeScale(c.timeScale);
    for (int i = 0; i < c.frames; ++i) sd::World::Get().Step(c.frame);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p.FixedUpdate"), c.fixedSteps)
        << "scale " << c.timeScale << " frame " << c.frame;
    Journal().clear();
  }
}

TEST_F(Lifecycle, DestroyWaitsForTheEndOfTheFrameAndImmediateShiftsIndicesAtOnce) {
  auto* parent = sd::World::Get().CreateObject("parent");
  for (const char* n : {"c0", "c1", "c2"}) sd::World::Get().CreateObject(n, &parent->transform());
  // A Ref is used rather than a pointer because it can still be asked after the object is gone.
  sd::Ref<sd::GameObject> c1(&parent->transform().GetChild(1)->gameObject());

  sd::World::Get().Destroy(c1.get());
  EXPECT_TRUE(c1);  // still there until the frame ends
  EXPECT_EQ(parent->transform().childCount(), 3);
  sd::World::Get().Step(0.02);
  EXPECT_FALSE(c1);
  EXPECT_EQ(parent->transform().childCount(), 2);

  sd::GameObject* c0 = &parent->transform().GetChild(0)->gameObject();
  // No Step follows: the child list must shrink inside this call. "c2" began at index 2, moved to
  // 1 when "c1" went, and is now at 0.
  sd::World::Get().DestroyImmediate(c0);
  ASSERT_EQ(parent->transform().childCount(), 1);
  EXPECT_EQ(parent->transform().GetChild(0)->gameObject().name, "c2");
}

TEST_F(Lifecycle, DestroyingAnObjectCallsDisableAndDestroyOnTheWholeTree) {
  CoreProbe* root = Make("root");
  Make("kid", &root->transform());
  Journal().clear();
  sd::World::Get().DestroyImmediate(&root->gameObject());
  // Disabling goes from the parent down, destroying from the child up, so a parent's OnDestroy
  // runs after its children have had theirs.
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"root.OnDisable", "kid.OnDisable", "kid.OnDestroy", "root.OnDestroy"}));
  EXPECT_TRUE(sd::World::Get().Objects().empty());
}

TEST_F(Lifecycle, InstantiateCopiesFieldsAndPointsInternalReferencesAtTheCopies) {
  CoreProbe* root = Make("root");
  CoreProbe* kid = Make("kid", &root->transform());
  sd::GameObject* outside = sd::World::Get().CreateObject("outside");
  root->count = 7;
  // The two buddies form a cycle, so the copy cannot be wired in one pass from parent to child;
  // "other" checks that a reference leaving the tree stays as it is.
  root->buddy = kid;     // inside the tree
  kid->other = outside;  // outside the tree
  kid->buddy = root;
  kid->setEnabled(false);

  sd::GameObject* copy = sd::World::Get().Instantiate(root->gameObject());
  auto* croot = copy->GetComponent<CoreProbe>();
  auto* ckid = copy->transform().GetChild(0)->gameObject().GetComponent<CoreProbe>();
  EXPECT_EQ(copy->name, "root(Clone)");
  EXPECT_EQ(croot->count, 7);
  EXPECT_EQ(croot->buddy.get(), ckid);
  EXPECT_EQ(ckid->buddy.get(), croot);
  EXPECT_EQ(ckid->other.get(), outside);
  EXPECT_FALSE(ckid->enabled());
  // Making "kid" cleared the journal after the original root was added, so the single entry can
  // only come from the copy, which already carried its label when it woke.
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "root.Awake"), 1);  // the copy woke
}

TEST_F(Lifecycle, HandlesReadEmptyOnceTheTargetIsGone) {
  CoreProbe* p = Make("p");
  sd::Ref<CoreProbe> ref(p);
  sd::Ref<sd::GameObject> go(&p->gameObject());
  sd::World::Get().DestroyImmediate(&p->gameObject());
  EXPECT_FALSE(ref);
  EXPECT_FALSE(go);
  EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(Lifecycle, SendMessageAndInvokeCallRegisteredOperations) {
  CoreProbe* p = Make("p");
  p->gameObject().AddComponent<CoreProbe>();
  // The result counts the components that took the message: both probes know Bump, and none knows
  // NoSuchOp. The first probe ends at 1 + 5 = 6.
  EXPECT_EQ(p->gameObject().SendMessage("Bump"), 2);
  EXPECT_EQ(p->gameObject().SendMessage("Add", 5), 2);
  EXPECT_EQ(p->gameObject().SendMessage("NoSuchOp"), 0);
  EXPECT_EQ(p->count, 6);

  p->Invoke("Bump", 0.1f);
  EXPECT_TRUE(p->IsInvoking("Bump"));
  // Four frames reach 0.08 s, short of the 0.1 s delay, and six reach 0.12 s. The fifth lands on
  // the boundary, where rounding could decide, so nothing is checked there.
  for (int i = 0; i < 4; ++i) sd::World::Get().Step(0.02);
  EXPECT_EQ(p->count, 6);
  for (int i = 0; i < 2; ++i) sd::World::Get().Step(0.02);
  EXPECT_EQ(p->count, 7);
  EXPECT_FALSE(p->IsInvoking("Bump"));

  sd::LogCapture log;
  p->Invoke("Nope", 0);
  EXPECT_TRUE(log.contains("no operation 'Nope'"));
}

}  // namespace

namespace {

// Object "a" loses its middle component while the scene is still waking, and "b" loses its first
// during Update. Removing an entry moves the later ones down, so a plain index loop would skip the
// next sibling; the expected lists show that none is missed.
TEST_F(Lifecycle, AComponentThatDestroysItselfAtOnceLeavesItsSiblingsOnSchedule) {
  auto r = sd::SceneLoader::LoadFromJson(nlohmann::json::parse(R"({"objects": [
    {"name": "a", "components": [{"type": "CoreProbe", "label": "before"}, {"type": "SelfDestroyer"},
                                 {"type": "CoreProbe", "label": "after"}]},
    {"name": "b", "components": [{"type": "SelfDestroyer", "when": "Update"},
                                 {"type": "CoreProbe", "label": "next"}, {"type": "CoreProbe", "label": "last"}]}]})"));
  ASSERT_TRUE(r.ok) << r.message();
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"before.Awake", "before.OnEnable", "after.Awake", "after.OnEnable",
                                      "next.Awake", "next.OnEnable", "last.Awake", "last.OnEnable"}));
  EXPECT_EQ(sd::World::Get().Find("a")->components().size(), 3u);  // the transform and two probes

  sd::World::Get().Step(0.01);
  // "next" sits right behind the component that vanishes in this frame and still gets its Update
  // in the same frame.
  EXPECT_EQ(Take(), (std::vector<std::string>{"before.Start", "after.Start", "next.Start", "last.Start",
                                              "before.Update", "after.Update", "next.Update", "last.Update",
                                              "before.LateUpdate", "after.LateUpdate", "next.LateUpdate",
                                              "last.LateUpdate"}));
  EXPECT_FALSE(sd::World::Get().Find("b")->GetComponent<SelfDestroyer>());
}

}  // namespace

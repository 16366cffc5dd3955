/*
 * Checks how component types are registered and how the registry is then used. The tests load
 * small scenes from JSON and compare the references that arrive in fields and setters, including
 * after copying, prefab overrides and destruction. They also check the errors logged when a
 * message's argument does not fit. Static assertions and a few tiny classes pin what the macros
 * deduce at compile time, above all the base of a class whose direct C++ base is not registered.
 * The last test compares component lookups with a plain dynamic_cast walk. The scene tests share
 * one global world, which the fixture renews around each of them.
 */
#include "engine/core/Registry.h"

#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "tests/engine/probe.h"

namespace {

using nlohmann::json;
using sdtest::CoreProbe;

// References behind accessors, and a plain list of references.
class RefHolder : public sd::Behaviour {
  SD_COMPONENT(RefHolder)

 public:
  sd::Ref<sd::Transform> anchor() const { return anchor_; }
  // Records the raw pointer as it is at the moment of the call, so a reference handed over before
  // it was resolved would show up as null in anchorSets.
  void setAnchor(const sd::Ref<sd::Transform>& a) {
    anchor_ = a;
    anchorSets.push_back(a.get());
  }
  std::vector<sd::Ref<sd::GameObject>> marks() const { return marks_; }
  void setMarks(std::vector<sd::Ref<sd::GameObject>> m) { marks_ = std::move(m); }

  // A plain field, unlike marks, which passes through accessors. The two lists thus reach the
  // loader by different routes.
  std::vector<sd::Ref<sd::GameObject>> trail;
  std::vector<sd::Transform*> anchorSets;  // what the setter was given, in order

 private:
  sd::Ref<sd::Transform> anchor_;
  std::vector<sd::Ref<sd::GameObject>> marks_;
};
SD_REGISTER_COMPONENT(RefHolder)
void RefHolder::Register(sd::TypeBuilder<RefHolder>& t) {
  // The strings are the names that scene files use. A property is read and written through the
  // accessor pair, a field through the member itself.
  t.property("anchor", &RefHolder::anchor, &RefHolder::setAnchor)
      .property("marks", &RefHolder::marks, &RefHolder::setMarks)
      .field("trail", &RefHolder::trail);
}

// The world and the asset root are global, so both are reset around each test. The old root is
// saved first and restored last, leaving other tests in the same program unaffected.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::World::Renew();
    oldRoot_ = sd::Assets::Root();
    sd::Assets::SetRoot(std::string(SD_SOURCE_DIR) + "/tests/engine/data");
  }
  void TearDown() override {
    sd::World::Renew();
    sd::Assets::SetRoot(oldRoot_);
  }
  static sd::GameObject* Find(const char* path) { return sd::World::Get().Find(path); }
  std::string oldRoot_;
};

// The setter once kept a temporary's address for the reference to fill in later; the address
// sanitizer saw the late write.
TEST_F(Registry, ReferencePropertiesReachTheSetterResolvedAndCopiesRemapThem) {
  // "holder" comes before "a" and "b" in the scene, so its references point at objects listed
  // later. "a" is looked up by name, while "#b" uses the id.
  auto r = sd::SceneLoader::LoadFromJson(json::parse(R"({"objects": [
    {"name": "holder", "components": [{"type": "RefHolder", "anchor": "holder/Tip", "marks": ["a", "#b"]}],
     "children": [{"name": "Tip"}]},
    {"name": "a"}, {"name": "b", "id": "b"}]})"),
                                         "level.json");
  ASSERT_TRUE(r.ok) << r.message();
  auto* h = Find("holder")->GetComponent<RefHolder>();
  // Exactly one entry, already pointing at the child: the setter must run once, after resolving,
  // and not earlier with a null.
  EXPECT_EQ(h->anchorSets, (std::vector<sd::Transform*>{&Find("holder/Tip")->transform()}));
  ASSERT_EQ(h->marks().size(), 2u);
  EXPECT_EQ(h->marks()[0].get(), Find("a"));
  EXPECT_EQ(h->marks()[1].get(), Find("b"));

  // A copy refers to its own child, not to the original's.
  sd::GameObject* copy = sd::World::Get().Instantiate(*Find("holder"));
  // The anchor lies inside the copied tree and must move to the copy's own "Tip". The mark "a"
  // lies outside it and must keep its target.
  auto* c = copy->GetComponent<RefHolder>();
  EXPECT_EQ(c->anchor().get(), copy->transform().Find("Tip"));
  EXPECT_EQ(c->marks()[0].get(), Find("a"));
}

TEST_F(Registry, AnUnresolvedReferencePropertyIsReportedAndNotSet) {
  auto r = sd::SceneLoader::LoadFromJson(
      json::parse(
          R"({"objects": [{"name": "holder", "components": [{"type": "RefHolder", "anchor": "nowhere"}]}]})"),
      "level.json");
  EXPECT_FALSE(r.ok);
  // The message has to name the file, the object, the field as type and member, and the text that
  // failed, so that the author of a scene can find the spot.
  EXPECT_NE(
      r.message().find("level.json: object 'holder', field 'RefHolder.anchor': reference \"nowhere\" names "
                       "no object"),
      std::string::npos)
      << r.message();
}

// A prefab instance's "set" replaces what the prefab's own references left pending: null stays
// null, and a longer list does not leave the prefab's fix-ups writing into freed storage.
TEST_F(Registry, OverridesReplacePendingReferences) {
  // Three instances override different things: "p" nulls a field, "h" nulls a property, empties
  // one list and lengthens another, and "k" points a property at another object.
  auto r = sd::SceneLoader::LoadFromJson(json::parse(R"({"objects": [
    {"prefab": "prefabs/pair.json", "name": "p", "set": {":CoreProbe.buddy": null}},
    {"prefab": "prefabs/holder.json", "name": "h", "set": {":RefHolder.anchor": null, ":RefHolder.marks": [],
     ":RefHolder.trail": ["h/Kid", "h", "h", "h", "h", "h", "h", "h", "h", "h"]}},
    {"prefab": "prefabs/holder.json", "name": "k", "set": {":RefHolder.anchor": "k"}}]})"),
                                         "level.json");
  ASSERT_TRUE(r.ok) << r.message();
  EXPECT_EQ(Find("p")->GetComponent<CoreProbe>()->buddy.get(), nullptr);
  auto* h = Find("h")->GetComponent<RefHolder>();
  EXPECT_EQ(h->anchor().get(), nullptr);
  // One call in all, with null. A second entry would mean that the prefab's reference was still
  // delivered after the override.
  EXPECT_EQ(h->anchorSets, std::vector<sd::Transform*>{nullptr});  // the prefab's "Kid" never arrives
  EXPECT_TRUE(h->marks().empty());
  ASSERT_EQ(h->trail.size(), 10u);
  EXPECT_EQ(h->trail[0].get(), Find("h/Kid"));
  // Only the first entry names the child, so a list whose entries were shifted or partly
  // overwritten fails at the index shown.
  for (size_t i = 1; i < h->trail.size(); ++i) EXPECT_EQ(h->trail[i].get(), Find("h")) << i;
  auto* k = Find("k")->GetComponent<RefHolder>();
  // Again a single call, with the overriding target and no trace of the prefab's own.
  EXPECT_EQ(k->anchorSets, std::vector<sd::Transform*>{&Find("k")->transform()});
}

TEST_F(Registry, ReferenceFieldsNameTheirTarget) {
  auto r = sd::SceneLoader::LoadFromJson(json::parse(R"({"objects": [
    {"name": "a", "components": [{"type": "CoreProbe", "other": "b", "buddy": "b"},
                                 {"type": "RefHolder", "anchor": "b", "trail": ["b"]}]},
    {"name": "b", "components": [{"type": "CoreProbe"}]}]})"),
                                         "level.json");
  ASSERT_TRUE(r.ok) << r.message();
  auto* probe = Find("a")->GetComponent<CoreProbe>();
  auto* holder = Find("a")->GetComponent<RefHolder>();
  sd::GameObject* b = Find("b");
  struct Case {
    const sd::Component* owner;
    // The registered name, as passed to FindField on the owner's type.
    const char* field;
    bool reference;
    sd::GameObject* target;
  };
  const Case cases[] = {
      {probe, "other", true, b},                                               // an object
      {probe, "buddy", true, b},                                               // a component: its object
      {holder, "anchor", true, b},                                             // a property
      {probe, "count", false, nullptr},    {holder, "trail", false, nullptr},  // a list is not one reference
      {holder, "enabled", false, nullptr},
  };
  for (const Case& c : cases) {
    const sd::FieldInfo* f = c.owner->type().FindField(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(f->isReference(), c.reference) << c.field;
    // target() gives a game object for each kind of reference, and null for a field that is not a
    // single reference.
    EXPECT_EQ(f->target(c.owner), c.target) << c.field;
  }
  // After the destruction both the field and the property must answer null, not a pointer to the
  // object that is gone.
  sd::World::Get().DestroyImmediate(b);
  EXPECT_EQ(probe->type().FindField("other")->target(probe), nullptr);
  EXPECT_EQ(holder->type().FindField("anchor")->target(holder), nullptr);
}

TEST_F(Registry, AMessageOrDelayedCallWhoseArgumentDoesNotFitIsLogged) {
  sd::GameObject* go = sd::World::Get().CreateObject("box");
  auto* probe = go->AddComponent<CoreProbe>();
  sd::LogCapture log(sd::LogLevel::Error);
  // The result is 0 because no component ran the operation: a text cannot be passed where an int
  // is expected.
  EXPECT_EQ(go->SendMessage("Add", sd::OpArg{std::string("two")}), 0);
  EXPECT_TRUE(
      log.contains("SendMessage: operation 'Add' of 'CoreProbe' on object 'box' takes int, given text"))
      << (log.lines().empty() ? "" : log.lines()[0]);
  EXPECT_EQ(go->SendMessage("Add"), 0);
  EXPECT_TRUE(log.contains("takes int, given no argument"));
  probe->Invoke("Add", 0);
  EXPECT_TRUE(
      log.contains("Invoke: operation 'Add' of 'CoreProbe' on object 'box' takes int, given no argument"));
  // The misfit is found when Invoke is called, so nothing is queued to fail later.
  EXPECT_FALSE(probe->IsInvoking("Add"));
  EXPECT_EQ(probe->count, 0);

  // What fits raises nothing: an int for an int, and any argument for an operation that takes none.
  log.clear();
  EXPECT_EQ(go->SendMessage("Add", sd::OpArg{2}), 1);
  EXPECT_EQ(go->SendMessage("Bump", sd::OpArg{7}), 1);
  probe->Invoke("Bump", 0);
  EXPECT_TRUE(probe->IsInvoking("Bump"));
  // Add(2) brings the count to 2 and Bump to 3, its argument 7 ignored. The delayed Bump is still
  // pending, even with a delay of 0, and is not in the sum.
  EXPECT_EQ(probe->count, 3);
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

// ---------------------------------------------------------------------------------------------
// What the registration macros check and leave behind, at compile time.

class Unregistered : public sd::Button {};
// Registered, while its direct base is not, so the registry has to skip Unregistered and use
// Button as the base.
class Below : public Unregistered {
  SD_COMPONENT(Below)
};
SD_REGISTER_COMPONENT(Below)
void Below::Register(sd::TypeBuilder<Below>&) {}

// The deduction gives the nearest registered ancestor: Selectable for Button, and Button for both
// Below and Unregistered. Component is the root and yields void.
static_assert(std::is_same_v<sd::detail::RegisteredBaseOf<sd::Button>, sd::Selectable>);
static_assert(std::is_same_v<sd::detail::RegisteredBaseOf<Below>, sd::Button>);
static_assert(std::is_same_v<sd::detail::RegisteredBaseOf<Unregistered>, sd::Button>);
static_assert(std::is_same_v<sd::detail::RegisteredBaseOf<sd::Behaviour>, sd::Component>);
static_assert(std::is_void_v<sd::detail::RegisteredBaseOf<sd::Component>>);
static_assert(sd::detail::RegisteredType<Below> && !sd::detail::RegisteredType<Unregistered>);

// SD_COMPONENT leaves the access section as it found it.
struct OpenProbe : sd::Behaviour {
  // The members after the macro show its effect: if it ended in a private section, "open" could
  // not be reached here or in PublicFirst, and if it ended in a public one, "hidden" could be in
  // PrivateByDefault.
  SD_COMPONENT(OpenProbe)
  int open = 0;
};
class PublicFirst : public sd::Behaviour {
 public:
  SD_COMPONENT(PublicFirst)
  int open = 0;
};
class PrivateByDefault : public sd::Behaviour {
  SD_COMPONENT(PrivateByDefault)
  [[maybe_unused]] int hidden = 0;
};
SD_REGISTER_COMPONENT(OpenProbe)
SD_REGISTER_COMPONENT(PublicFirst)
SD_REGISTER_COMPONENT(PrivateByDefault)
void OpenProbe::Register(sd::TypeBuilder<OpenProbe>&) {}
void PublicFirst::Register(sd::TypeBuilder<PublicFirst>&) {}
void PrivateByDefault::Register(sd::TypeBuilder<PrivateByDefault>&) {}

template <class T>
concept OpenMember = requires(T t) {
  // Access is checked as part of the requirement, so a private member makes the concept false
  // instead of stopping the build.
  t.open;
};
template <class T>
concept HiddenMember = requires(T t) {
  t.hidden;
};
static_assert(OpenMember<OpenProbe> && OpenMember<PublicFirst>);
static_assert(!HiddenMember<PrivateByDefault>);

TEST(RegistryMacros, ADeducedBaseKeepsTheFieldsAndOperationsInBetween) {
  const sd::TypeInfo& below = sd::TypeOf<Below>();
  // Compares addresses, so each type must have a single TypeInfo that all lookups share.
  EXPECT_EQ(below.base, &sd::TypeOf<sd::Button>());
  // Below registers nothing itself; these names must be found through its chain of bases.
  EXPECT_NE(below.FindField("onClick"), nullptr);
  EXPECT_NE(below.FindField("interactable"), nullptr);
  EXPECT_NE(below.FindField("enabled"), nullptr);
  EXPECT_EQ(sd::TypeOf<OpenProbe>().base, &sd::TypeOf<sd::Behaviour>());
  EXPECT_EQ(&PrivateByDefault().type(), &sd::TypeOf<PrivateByDefault>());
}

// Component lookups tell registered classes by the registry's chain of bases: they must find
// exactly what a dynamic_cast finds, also through a class the registry does not know (Unregistered
// sits between Below and Button) and for a type that is only a C++ base.
template <class T>
void ExpectLookupsFindWhatACastFinds(const sd::GameObject& go) {
  // The walk follows component order, so "first" is what GetComponent must return, and it stays
  // null when nothing matches.
  T* first = nullptr;
  size_t all = 0;
  for (const auto& c : go.components())
    if (auto* t = dynamic_cast<T*>(c.get())) {
      if (!first) first = t;
      ++all;
    }
  EXPECT_EQ(go.GetComponent<T>(), first) << typeid(T).name();
  EXPECT_EQ(go.GetComponents<T>().size(), all) << typeid(T).name();
}

TEST_F(Registry, ComponentLookupsFindWhatACastFinds) {
  sd::GameObject* parent = sd::World::Get().CreateObject("parent");
  sd::GameObject* go = sd::World::Get().CreateObject("go");
  go->transform().SetParent(&parent->transform(), false);
  // One CoreProbe stands at each end of the added components, so returning the last match instead
  // of the first, or stopping after one, is noticed.
  go->AddComponent<CoreProbe>();
  auto* below = go->AddComponent<Below>();
  go->AddComponent<RefHolder>();
  go->AddComponent<CoreProbe>();
  ExpectLookupsFindWhatACastFinds<sd::Component>(*go);
  ExpectLookupsFindWhatACastFinds<sd::Transform>(*go);
  ExpectLookupsFindWhatACastFinds<sd::Behaviour>(*go);
  ExpectLookupsFindWhatACastFinds<sd::Selectable>(*go);
  ExpectLookupsFindWhatACastFinds<sd::Button>(*go);
  ExpectLookupsFindWhatACastFinds<Unregistered>(*go);
  ExpectLookupsFindWhatACastFinds<Below>(*go);
  ExpectLookupsFindWhatACastFinds<CoreProbe>(*go);
  ExpectLookupsFindWhatACastFinds<RefHolder>(*go);
  // No OpenProbe was added, so this covers the empty result: a null pointer and a count of 0.
  ExpectLookupsFindWhatACastFinds<OpenProbe>(*go);
  EXPECT_EQ(go->GetComponent<sd::Selectable>(), below);
  EXPECT_EQ(go->GetComponents<CoreProbe>().size(), 2u);
  // Asked from the parent, which has no such component itself, so the search has to go down to the
  // child.
  EXPECT_EQ(parent->GetComponentInChildren<Unregistered>(), below);
  EXPECT_EQ(parent->GetComponentsInChildren<sd::Button>(), std::vector<sd::Button*>{below});
  EXPECT_EQ(parent->GetComponentInChildren<OpenProbe>(), nullptr);
}

}  // namespace

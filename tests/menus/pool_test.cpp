// The single-instance family and the object pool.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Reset.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/StandardSystems.h"
#include "game/services/ObjectPoolExtensions.h"
#include "game/services/PoolManager.h"
#include "game/services/Singleton.h"

// ---- test members of the family ------------------------------------------------------------------

class BoundSingle : public SingletonBind<BoundSingle> {
  // Has to be put into the scene by someone: asking for the instance without one logs an error and
  // gives null.
  SD_COMPONENT(BoundSingle)
};
SD_REGISTER_COMPONENT_BASE(BoundSingle, sd::Behaviour)
void BoundSingle::Register(sd::TypeBuilder<BoundSingle>&) {}

class FreeAliveSingle : public SingletonFreeAlive<FreeAliveSingle> {
  // Makes its own object, named after the class, when none is found, and that object survives
  // scene loads.
  SD_COMPONENT(FreeAliveSingle)
};
SD_REGISTER_COMPONENT_BASE(FreeAliveSingle, sd::Behaviour)
void FreeAliveSingle::Register(sd::TypeBuilder<FreeAliveSingle>&) {}

class LoadedSingle : public SingletonResources<LoadedSingle> {
  SD_COMPONENT(LoadedSingle)

 public:
  // Registered below under the same name so that a prefab file can set it. The default 0 differs
  // from the 7 expected in the test, which shows whether the clone really carries the file's data.
  int value = 0;
};
SD_REGISTER_COMPONENT_BASE(LoadedSingle, sd::Behaviour)
void LoadedSingle::Register(sd::TypeBuilder<LoadedSingle>& t) { t.field("value", &LoadedSingle::value); }

class EmptyPrefab : public SingletonResources<EmptyPrefab> {
  // The family member whose prefab path yields no instance; it covers the error message and the
  // null result.
  SD_COMPONENT(EmptyPrefab)
};
SD_REGISTER_COMPONENT_BASE(EmptyPrefab, sd::Behaviour)
void EmptyPrefab::Register(sd::TypeBuilder<EmptyPrefab>&) {}

class Marker : public sd::Behaviour {
  SD_COMPONENT(Marker)
};
SD_REGISTER_COMPONENT_BASE(Marker, sd::Behaviour)
void Marker::Register(sd::TypeBuilder<Marker>&) {}

struct Counter : Singleton<Counter> {
  // Each object takes the next construction number. The count is static and survives the reset, so
  // tests compare it with a value read beforehand and not with a fixed number.
  int made = ++constructed;
  static inline int constructed = 0;
};

namespace {

using sd::GameObject;
using sd::World;

// Gives each test an empty world and points the assets at the menus' test data. The old root is
// saved because it is global; TearDown restores it before the final reset.
class Fresh : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::FreshStart();
    oldRoot_ = sd::Assets::Root();
    sd::Assets::SetRoot(std::string(SD_SOURCE_DIR) + "/tests/menus/data");
  }
  void TearDown() override {
    sd::Assets::SetRoot(oldRoot_);
    sd::ResetAll();
  }
  void Frame() { World::Get().Step(1.0 / 60); }
  // The child part makes the template a small hierarchy, so that cloning has more than a single
  // object to copy.
  GameObject* Template(const std::string& name) {
    GameObject* t = World::Get().CreateObject(name);
    World::Get().CreateObject("Part", &t->transform());
    return t;
  }
  std::string oldRoot_;
};

// ---- single-instance family ---------------------------------------------------------------------

using SingletonFamily = Fresh;

TEST_F(SingletonFamily, PlainSingletonIsMadeOnceOnFirstUseAndAgainAfterTheReset) {
  const int before = Counter::constructed;
  Counter* a = Counter::Instance();
  EXPECT_EQ(Counter::Instance(), a);
  EXPECT_EQ(Counter::constructed, before + 1);
  sd::ResetAll();
  // One instance was made before the reset and one after it: with a count of 4 beforehand, they
  // are numbers 5 and 6.
  EXPECT_EQ(Counter::Instance()->made, before + 2);
}

TEST_F(SingletonFamily, ASecondObjectRemovesItselfWithTheWarningAndTheFirstIsFoundAgain) {
  GameObject* first = World::Get().CreateObject("First");
  auto* one = first->AddComponent<BoundSingle>();
  sd::LogCapture log;
  GameObject* second = World::Get().CreateObject("Second");
  // The Ref turns false when its object is destroyed, so it can be tested afterwards, while the
  // raw pointer must not be used once the duplicate is gone.
  sd::Ref<GameObject> secondRef(second);
  second->AddComponent<BoundSingle>();
  EXPECT_FALSE(secondRef) << "removed at once";
  EXPECT_TRUE(log.contains("[MonoSingleton] Class BoundSingle is initialized multiple times"));
  EXPECT_EQ(BoundSingle::Instance(), one);
  // A third object shows that removing the second did not clear the published instance; if it had,
  // this one would take its place.
  GameObject* third = World::Get().CreateObject("Third");
  sd::Ref<GameObject> thirdRef(third);
  third->AddComponent<BoundSingle>();
  EXPECT_FALSE(thirdRef) << "still a duplicate after the second went";
  EXPECT_EQ(BoundSingle::Instance(), one);
  sd::DestroyImmediate(first);
  EXPECT_EQ(BoundSingle::Instance(), nullptr) << "the published one gone: looked up again, none found";
}

TEST_F(SingletonFamily, BindWithoutAnObjectLogsTheErrorAndGivesNothing) {
  sd::LogCapture log;
  EXPECT_EQ(BoundSingle::Instance(), nullptr);
  EXPECT_TRUE(log.contains("[Singleton] Class BoundSingle must be added to scene before run!"));
}

TEST_F(SingletonFamily, FreeMakesItsObjectWhichSurvivesLoadsAndIsMadeAgainOnceDestroyed) {
  sd::LogCapture log;
  FreeAliveSingle* made = FreeAliveSingle::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(log.contains("[Singleton] Class FreeAliveSingle not found! Create empty instance"));
  EXPECT_EQ(made->gameObject().name, "FreeAliveSingle");
  EXPECT_TRUE(made->gameObject().dontDestroyOnLoad());
  EXPECT_EQ(FreeAliveSingle::Instance(), made);

  // Destroying the object must not leave a stale pointer behind: the next Instance call notices
  // and makes a new object under the same name.
  sd::DestroyImmediate(&made->gameObject());
  FreeAliveSingle* again = FreeAliveSingle::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(sd::Ref<FreeAliveSingle>(again), sd::Ref<FreeAliveSingle>(nullptr));
  EXPECT_EQ(World::Get().Find("FreeAliveSingle"), &again->gameObject());
}

TEST_F(SingletonFamily, ResourcesClonesThePrefabAtItsPathOrSaysThePathIsWrong) {
  LoadedSingle* loaded = LoadedSingle::Instance();
  ASSERT_NE(loaded, nullptr);
  // Comes from the prefab in the test data, since the class itself starts at 0.
  EXPECT_EQ(loaded->value, 7);
  EXPECT_EQ(LoadedSingle::Instance(), loaded);

  sd::LogCapture log;
  EXPECT_EQ(EmptyPrefab::Instance(), nullptr);
  EXPECT_TRUE(log.contains("[EmptyPrefab] Wrong resources path: Prefabs/EmptyPrefab/EmptyPrefab!"));
}

// ---- object pool --------------------------------------------------------------------------------

using Pool = Fresh;

TEST_F(Pool, WithoutAManagerTheFirstUseMakesOneAndUnpooledTemplatesAreClonedAndDestroyed) {
  GameObject* hat = Template("Hat");
  GameObject* anchor = World::Get().CreateObject("Anchor");
  sd::LogCapture log;
  // Hat has no pool, so Spawn makes a plain clone that nothing tracks. The vector is the position
  // relative to the given parent.
  GameObject* copy = ObjectPoolExtensions::Spawn(hat, &anchor->transform(), sd::Vector3(1, 2, 3));
  EXPECT_TRUE(log.contains("[Singleton] Class PoolManager not found! Create empty instance"));
  ASSERT_NE(World::Get().Find("PoolManager"), nullptr);
  EXPECT_EQ(copy->transform().parent(), &anchor->transform());
  EXPECT_EQ(copy->transform().localPosition(), sd::Vector3(1, 2, 3));
  EXPECT_FALSE(PoolManager::IsSpawned(copy)) << "no pool: not tracked";
  sd::Ref<GameObject> ref(copy);
  ObjectPoolExtensions::Recycle(&copy->transform());
  // An untracked object is destroyed by Recycle, not parked, and that happens only when the frame
  // ends.
  Frame();
  EXPECT_FALSE(ref) << "destroyed at the end of the frame";
}

TEST_F(Pool, SpawnReusesReturnedInstancesAndRecycleParksThemInactiveUnderTheManager) {
  GameObject* hat = Template("Hat");
  GameObject* anchor = World::Get().CreateObject("Anchor");
  ObjectPoolExtensions::CreatePool(hat, 2);
  EXPECT_EQ(PoolManager::CountPooled(hat), 2);
  EXPECT_TRUE(hat->activeSelf()) << "the template's own state comes back";
  // A copy of the idle list, so idle[0] still names that instance after Spawn has taken it out of
  // the pool's own list.
  auto idle = ObjectPoolExtensions::GetPooled(hat);
  ASSERT_EQ(idle.size(), 2u);
  EXPECT_FALSE(idle[0]->activeSelf());

  GameObject* a = ObjectPoolExtensions::Spawn(hat, &anchor->transform(), sd::Vector3(0, 1, 0));
  EXPECT_EQ(a, idle[0].get()) << "from the front of the idle list";
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(a->transform().parent(), &anchor->transform());
  // An instance is counted either as idle or as handed out: two idle become one and one.
  EXPECT_EQ(PoolManager::CountSpawned(hat), 1);
  EXPECT_EQ(PoolManager::CountPooled(hat), 1);

  sd::LogCapture log;
  PoolManager::Recycle(a);
  EXPECT_TRUE(log.contains("Recyvle"));
  EXPECT_FALSE(a->activeSelf());
  // Parking moves the instance away from its anchor, so the anchor can go without taking the idle
  // instance with it.
  EXPECT_EQ(a->transform().parent(), &World::Get().Find("PoolManager")->transform());
  auto after = ObjectPoolExtensions::GetPooled(hat);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after.back().get(), a) << "returned ones go to the end";
  EXPECT_EQ(PoolManager::CountAllPooled(), 2);
}

TEST_F(Pool, SpawnSkipsIdleInstancesDestroyedMeanwhileAndClonesWhenNoneIsLeft) {
  GameObject* hat = Template("Hat");
  ObjectPoolExtensions::CreatePool(hat, 2);
  // Destroys the instances but leaves their entries in the pool's list, where the next Spawn has
  // to step over them.
  for (auto& idle : ObjectPoolExtensions::GetPooled(hat)) sd::DestroyImmediate(idle.get());
  GameObject* fresh = ObjectPoolExtensions::Spawn(hat);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->alive());
  EXPECT_TRUE(fresh->activeSelf()) << "a new clone keeps the template's state";
  EXPECT_EQ(PoolManager::CountPooled(hat), 0) << "the destroyed ones left the list";
  EXPECT_TRUE(PoolManager::IsSpawned(fresh));
}

TEST_F(Pool, RecyclingTwiceDestroysTheParkedObjectAndTheNextSpawnSkipsIt) {
  GameObject* hat = Template("Hat");
  ObjectPoolExtensions::CreatePool(hat);
  GameObject* a = ObjectPoolExtensions::Spawn(hat);
  sd::Ref<GameObject> aRef(a);
  PoolManager::Recycle(a);
  PoolManager::Recycle(a);  // no longer recorded: destroyed, although it sits in the idle list
  // The second Recycle must not list the object again; a double entry could hand the same object
  // to two users.
  EXPECT_EQ(PoolManager::CountPooled(hat), 1);
  // Comes before the frame ends, while the object is marked for destruction but not yet gone.
  // Spawn must recognise that state and clone the template instead.
  GameObject* b = ObjectPoolExtensions::Spawn(hat);
  EXPECT_NE(b, a) << "an object about to be destroyed is not handed out";
  Frame();
  EXPECT_FALSE(aRef);
  EXPECT_TRUE(b->alive());

  sd::LogCapture log;
  PoolManager::Recycle(nullptr);
  EXPECT_TRUE(log.contains("NullReference key on Recycle"));
}

TEST_F(Pool, CreatePoolOnlyOnceAndListsFollowTheirAppendFlag) {
  GameObject* hat = Template("Hat");
  GameObject* other = Template("Other");
  EXPECT_EQ(PoolManager::CountPooled(hat), 0);
  PoolManager::List given{sd::Ref<GameObject>(other)};
  // With the append flag true the list keeps what it held, here the one unrelated object. With
  // false it is emptied first, and as Hat has no pool nothing is added.
  EXPECT_EQ(PoolManager::GetPooled(hat, &given, true).size(), 1u) << "no pool: the list as it was";
  EXPECT_TRUE(PoolManager::GetPooled(hat, &given, false).empty());
  EXPECT_TRUE(given.empty()) << "the given list is the one filled";

  // A pool of size 0 exists all the same, so the second call finds the template registered and its
  // 3 is ignored.
  ObjectPoolExtensions::CreatePool(hat, 0);
  ObjectPoolExtensions::CreatePool(hat, 3);
  EXPECT_EQ(PoolManager::CountPooled(hat), 0) << "a second CreatePool does nothing, whatever its size";
  GameObject* a = ObjectPoolExtensions::Spawn(hat);
  EXPECT_TRUE(PoolManager::IsSpawned(a)) << "an empty pool still tracks what it hands out";
}

TEST_F(Pool, RecycleAllTakesBackEveryHandedOutInstanceOfATemplateOrOfAll) {
  GameObject* hat = Template("Hat");
  GameObject* glasses = Template("Glasses");
  ObjectPoolExtensions::CreatePool(hat);
  ObjectPoolExtensions::CreatePool(glasses);
  // All three stay handed out at once, so none can be reused and three separate instances are
  // tracked.
  for (int i = 0; i < 3; ++i) ObjectPoolExtensions::Spawn(hat);
  ObjectPoolExtensions::Spawn(glasses);
  EXPECT_EQ(ObjectPoolExtensions::GetSpawned(hat).size(), 3u);
  ObjectPoolExtensions::RecycleAll(hat);
  EXPECT_EQ(PoolManager::CountSpawned(hat), 0);
  EXPECT_EQ(PoolManager::CountPooled(hat), 3);
  // RecycleAll with a template touches only that template's instances; the form without one then
  // collects the rest, 3 hats + 1 pair of glasses = 4.
  EXPECT_EQ(PoolManager::CountSpawned(glasses), 1);
  PoolManager::RecycleAll();
  EXPECT_EQ(PoolManager::CountAllPooled(), 4);

  ObjectPoolExtensions::DestroyAll(hat);
  EXPECT_EQ(PoolManager::CountPooled(hat), 0);
  EXPECT_EQ(PoolManager::CountPooled(glasses), 1);
}

TEST_F(Pool, InstancesGoneWithTheirSceneAreNoLongerCountedAsHandedOut) {
  GameObject* hat = Template("Hat");
  ObjectPoolExtensions::CreatePool(hat);
  GameObject* anchor = World::Get().CreateObject("Anchor");
  ObjectPoolExtensions::Spawn(hat, &anchor->transform());
  // The clone is a child of the anchor and is destroyed with it, without ever passing through
  // Recycle.
  sd::DestroyImmediate(anchor);
  EXPECT_EQ(PoolManager::CountSpawned(hat), 0);
  sd::LogCapture log;
  PoolManager::RecycleAll();
  // RecycleAll has to leave out records whose object is gone. Handing them on to Recycle as null
  // would log this message.
  EXPECT_FALSE(log.contains("NullReference key on Recycle"));
}

TEST_F(Pool, ComponentFormsActOnTheComponentsObject) {
  GameObject* hat = Template("Hat");
  auto* marker = hat->AddComponent<Marker>();
  ObjectPoolExtensions::CreatePool(marker, 1);
  // The component form returns the matching component on the clone, so the result must differ from
  // the template's own Marker.
  Marker* spawned = ObjectPoolExtensions::Spawn(marker);
  ASSERT_NE(spawned, nullptr);
  EXPECT_NE(spawned, marker);
  EXPECT_EQ(ObjectPoolExtensions::GetSpawned(marker).size(), 1u);
  ObjectPoolExtensions::Recycle(spawned);
  EXPECT_EQ(PoolManager::CountPooled(marker), 1);
}

// The startup pools, by mode.
struct ModeCase {
  PoolManager::StartupPoolMode mode;
  // Idle instances expected right after the manager is activated, and again after one frame.
  int pooledAfterCreation, pooledAfterFirstFrame;
};

class StartupPools : public Fresh, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StartupPools, AreMadeWhenTheModeSaysAndOnceForEachManager) {
  GameObject* hat = Template("Hat");
  GameObject* go = World::Get().CreateObject("Pools");
  // Inactive while it is set up: activation is what starts the manager, and the mode and the list
  // must be in place by then. Otherwise OnCreate would run on an empty list.
  go->SetActive(false);
  auto* pm = go->AddComponent<PoolManager>();
  pm->startupPoolMode = GetParam().mode;
  PoolManager::StartupPool entry;
  entry.size = 2;
  entry.template_ = hat;
  pm->startupPools = {entry};
  go->SetActive(true);
  EXPECT_EQ(PoolManager::CountPooled(hat), GetParam().pooledAfterCreation);
  Frame();
  EXPECT_EQ(PoolManager::CountPooled(hat), GetParam().pooledAfterFirstFrame);
  PoolManager::CreateStartupPools(pm);
  // Two in every mode: the first two modes have made their pool already and this call adds
  // nothing, while CallManually makes it now.
  EXPECT_EQ(PoolManager::CountPooled(hat), 2);
  PoolManager::DestroyPooled(hat);
  // The pool is emptied first so that a repeated creation would show as 2. The 0 shows that the
  // manager remembers having made its pools, whatever has become of them.
  PoolManager::CreateStartupPools(pm);
  EXPECT_EQ(PoolManager::CountPooled(hat), 0) << "a second call with the same manager does nothing";
}

INSTANTIATE_TEST_SUITE_P(Modes, StartupPools,
                         ::testing::Values(ModeCase{PoolManager::StartupPoolMode::OnCreate, 2, 2},
                                           ModeCase{PoolManager::StartupPoolMode::BeforeFirstFrame, 0, 2},
                                           ModeCase{PoolManager::StartupPoolMode::CallManually, 0, 0}));

TEST_F(Pool, ALaterManagerMakesItsOwnStartupPoolsOrHandsThemOverAndGoes) {
  GameObject* hat = Template("Hat");
  GameObject* glasses = Template("Glasses");
  // The live manager must exist first, so that those made in the loop are the duplicates.
  PoolManager* live = PoolManager::Instance();
  // Each mode gets its own template, so the counts below tell which of the two managers made its
  // pool.
  for (auto [mode, templ] : {std::pair{PoolManager::StartupPoolMode::OnCreate, hat},
                             std::pair{PoolManager::StartupPoolMode::CallManually, glasses}}) {
    GameObject* go = World::Get().CreateObject("Later");
    go->SetActive(false);
    auto* later = go->AddComponent<PoolManager>();
    later->startupPoolMode = mode;
    PoolManager::StartupPool entry;
    entry.size = 1;
    entry.template_ = templ;
    later->startupPools = {entry};
    // The later manager destroys its own object during activation, so only this Ref may be asked
    // about it afterwards.
    sd::Ref<GameObject> ref(go);
    go->SetActive(true);
    EXPECT_FALSE(ref) << "the later manager goes at once";
  }
  EXPECT_EQ(PoolManager::CountPooled(hat), 1) << "OnCreate: its pools are made now";
  EXPECT_EQ(PoolManager::CountPooled(glasses), 0);
  // Holds just the entry of the CallManually manager. The OnCreate entry was used up at once and
  // is not handed over, so it cannot be created twice.
  ASSERT_EQ(live->startupPools.size(), 1u) << "other modes: handed to the live manager";
  EXPECT_EQ(live->startupPools[0].Template(), glasses);
  EXPECT_EQ(PoolManager::Instance(), live);
}

TEST_F(Pool, APrefabTemplateIsOneObjectOutsideTheScenesThatClonesAsItsFile) {
  // The cap is one of the game's own prefabs, so the lookup goes back to the normal asset root.
  sd::Assets::SetRoot(oldRoot_);
  std::string error;
  auto cap = sd::Assets::Load<sd::Prefab>("prefabs/deco/cap.json", error);
  ASSERT_TRUE(cap) << error;
  GameObject* templ = cap->get();
  ASSERT_NE(templ, nullptr);
  EXPECT_FALSE(templ->activeInHierarchy()) << "held outside every scene";
  EXPECT_TRUE(templ->activeSelf());
  // Loading the same path twice must give the same template object, because pools are looked up by
  // the template's identity; a second object would count as another template.
  EXPECT_EQ(sd::Assets::Load<sd::Prefab>("prefabs/deco/cap.json", error)->get(), templ);
  GameObject* anchor = World::Get().CreateObject("Anchor");
  GameObject* copy = ObjectPoolExtensions::Spawn(templ, &anchor->transform());
  // The template lies outside the scenes and is not active in a hierarchy; its clone is, because
  // it hangs under an anchor in the world.
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(copy->transform().childCount(), templ->transform().childCount());

  // A missing file gives an empty result, and the error names the requested path so that the
  // reader can find the bad reference.
  EXPECT_FALSE(sd::Assets::Load<sd::Prefab>("prefabs/deco/none.json", error));
  EXPECT_NE(error.find("prefabs/deco/none.json"), std::string::npos) << error;
}

}  // namespace

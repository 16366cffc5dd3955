// The live-component list systems keep: join order, dead members dropped, safe while iterating.
#include <gtest/gtest.h>

#include "engine/core/ComponentList.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"

namespace {

class Member : public sd::Behaviour {
  SD_COMPONENT(Member)
 public:
  int id = 0;
};
SD_REGISTER_COMPONENT_BASE(Member, sd::Behaviour)
void Member::Register(sd::TypeBuilder<Member>&) {}

class ComponentListTest : public ::testing::Test {
 protected:
  void SetUp() override { sd::ResetAll(); }
  void TearDown() override { sd::ResetAll(); }
  // Gives each member an object of its own, so destroying that object takes exactly one member out
  // of the list.
  Member* Make(int id) {
    auto* m = sd::World::Get().CreateObject("m" + std::to_string(id))->AddComponent<Member>();
    m->id = id;
    return m;
  }
  std::vector<int> Visit() {
    std::vector<int> ids;
    list.ForEach([&](Member& m) { ids.push_back(m.id); });
    return ids;
  }
  sd::ComponentList<Member> list;
};

TEST_F(ComponentListTest, KeepsJoinOrderOnceEachAndDropsDestroyedMembers) {
  Member *a = Make(1), *b = Make(2), *c = Make(3);
  list.Add(*b);
  list.Add(*a);
  // Adding a member again neither repeats it nor moves it to the end: the order stays 2, 1, 3.
  list.Add(*b);
  list.Add(*c);
  EXPECT_EQ(Visit(), (std::vector<int>{2, 1, 3}));
  sd::DestroyImmediate(&a->gameObject());
  EXPECT_EQ(Visit(), (std::vector<int>{2, 3}));
  // The size agrees with the pass: the destroyed member is no longer counted, although nobody
  // called Remove for it.
  EXPECT_EQ(list.size(), 2u);
  list.Remove(*b);
  EXPECT_EQ(Visit(), (std::vector<int>{3}));
}

TEST_F(ComponentListTest, ChangesDuringAPassTakeEffectSafely) {
  Member *a = Make(1), *b = Make(2), *c = Make(3), *d = Make(4);
  list.Add(*a);
  list.Add(*b);
  list.Add(*c);
  std::vector<int> seen;
  // The callback changes the list it is being called from. Members added here lie beyond the end
  // of the current pass, so only id 1 is seen.
  list.ForEach([&](Member& m) {
    seen.push_back(m.id);
    if (m.id == 1) {
      list.Remove(*b);                                        // leaves before its turn: skipped
      sd::DestroyImmediate(&c->gameObject());                 // destroyed before its turn: skipped
      list.Add(*d);                                           // joins: from the next pass
      for (int i = 0; i < 64; ++i) list.Add(*Make(100 + i));  // growth moves the storage
    }
  });
  EXPECT_EQ(seen, (std::vector<int>{1}));
  std::vector<int> next = Visit();
  // Three members at first, less b and c, plus d and the 64 new ones: 3 - 2 + 1 + 64 = 66. d
  // joined before the others and so comes second.
  ASSERT_EQ(next.size(), 66u);
  EXPECT_EQ(next[0], 1);
  EXPECT_EQ(next[1], 4);
}

}  // namespace

// The names the level files and prefabs use. The four runner components share most of their code,
// yet a course marker sends its operations to every component of the runner it reaches, and the
// scene loader reads fields by name: each component must answer exactly its own names, no fewer
// and none of the other runner's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/runners/enemyforce.h"
#include "game/runners/enemyscript.h"
#include "game/runners/playerForce.h"
#include "game/runners/playerScript.h"

namespace {

using Names = std::vector<std::string>;

// Own and inherited names below the engine's Behaviour, sorted; a name registered twice shows twice.
Names FieldNames(const sd::TypeInfo& type) {
  Names out;
  for (const sd::TypeInfo* t = &type; t && t != &sd::TypeOf<sd::Behaviour>(); t = t->base)
    for (const sd::FieldInfo& f : t->fields) out.push_back(f.name);
  std::sort(out.begin(), out.end());
  return out;
}

Names OpNames(const sd::TypeInfo& type) {
  Names out;
  for (const sd::TypeInfo* t = &type; t && t != &sd::TypeOf<sd::Behaviour>(); t = t->base)
    for (const sd::OpInfo& o : t->ops) out.push_back(o.name);
  std::sort(out.begin(), out.end());
  return out;
}

Names Sorted(Names n) {
  std::sort(n.begin(), n.end());
  return n;
}

struct Vocabulary {
  const sd::TypeInfo& type;
  Names fields;
  Names ops;
};

TEST(RunnerVocabulary, EachRunnerComponentAnswersExactlyItsOwnFieldsAndOperations) {
  const Vocabulary cases[] = {
      {sd::TypeOf<playerScript>(),
       {"dontMove", "smokeEffect", "endgame", "swim", "crouch", "jump", "crawl", "ladder", "orgOffset",
        "changeOffset", "skinTrans", "skinComboTrans", "stateSound"},
       {"SetCurSkinModel", "CrawlEnter", "CrawlExit", "LadderStart", "LadderExit", "SlowDown", "SpeedUp",
        "CrouchStartMethod", "CrouchEndMethod", "JumpMethod", "JumpExitMethod", "JumpStartAnim",
        "JumpEndAnim", "eventanimTest", "RespawnDistance", "respawn", "LaserMethod"}},
      {sd::TypeOf<enemyscript>(),
       {"rayPos", "loose", "orgOffset", "startOffset"},
       {"SetCrouchTime", "LadderStart", "LadderExit", "animSpeed", "animSlow", "CrouchStartMethod",
        "CrouchEndMethod", "CrawlMethodStart", "CrawlMethodEnd", "JumpMethod", "JumpExitMethod",
        "JumpStartAnim", "JumpEndAnim", "RandomStop", "LaserMethod"}},
      {sd::TypeOf<playerForce>(), {}, {"DanceMethod"}},
      {sd::TypeOf<enemyforce>(), {"myColls"}, {"DanceMethod", "stop", "looseMethod"}},
  };
  for (const Vocabulary& c : cases) {
    SCOPED_TRACE(c.type.name);
    EXPECT_TRUE(c.type.create) << "a scene must be able to create it";
    EXPECT_EQ(FieldNames(c.type), Sorted(c.fields));
    EXPECT_EQ(OpNames(c.type), Sorted(c.ops));
  }
}

TEST(RunnerVocabulary, TheSharedBasesAreNoSceneComponents) {
  for (const char* name : {"RunnerBehaviour", "RunnerBody", "RunnerFinish"}) {
    SCOPED_TRACE(name);
    const sd::TypeInfo* type = sd::Registry::Get().Find(name);
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(type->create);
  }
  EXPECT_TRUE(sd::TypeOf<playerScript>().IsA(*sd::Registry::Get().Find("RunnerBody")));
  EXPECT_TRUE(sd::TypeOf<enemyforce>().IsA(*sd::Registry::Get().Find("RunnerFinish")));
}

}  // namespace

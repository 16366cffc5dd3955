/*
 * Binds widget events to component operations in scene JSON, fires the events and reads what the
 * target recorded. BindingProbe logs each call as text, so one comparison covers order and
 * arguments together. The click test spells out its own document, while the slider and error tests
 * get theirs from Scene, which hangs one binding on a chosen event of a chosen widget type. The
 * fixture's canvas is already in the world when a scene loads, except in the error cases, which
 * reset the world first.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "tests/ui/UiFixture.h"

namespace sd::test {

// Operations for scene bindings to call.
class BindingProbe : public Behaviour {
  SD_COMPONENT(BindingProbe)

 public:
  // Calls in the order they came, with the argument in the text: Count(3) adds "Count 3".
  std::vector<std::string> calls;
  void Open() { calls.push_back("Open"); }
  void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
  // fmt prints the shortest text that reads back as the same float, so 0.25 becomes "Volume 0.25";
  // std::to_string would pad it with zeros.
  void Volume(float v) { calls.push_back(fmt::format("Volume {}", v)); }
};
SD_REGISTER_COMPONENT_BASE(BindingProbe, Behaviour)
void BindingProbe::Register(TypeBuilder<BindingProbe>& t) {
  // These are the names that "op" in a binding refers to, so renaming one here breaks the scenes
  // below.
  t.op("Open", &BindingProbe::Open).op("Count", &BindingProbe::Count).op("Volume", &BindingProbe::Volume);
}

namespace {

class ButtonBindingTest : public UiFixture {
 protected:
  // A scene with a probe object and a button whose onClick holds `binding`.
  static json Scene(const json& binding, const char* eventField = "onClick", const char* widget = "Button") {
    // nlohmann::json reads a braced list as an object if each element is a pair starting with a
    // string, and otherwise as an array. So {binding} becomes a list of one, which is why the
    // errors below name index 0.
    return {{"objects",
             {{{"name", "probe"}, {"components", {{{"type", "BindingProbe"}}}}},
              {{"name", "menu"},
               {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}}},
               {"children",
                {{{"name", "btnPlay"},
                  {"components",
                   {{{"type", "RectTransform"}}, {{"type", widget}, {eventField, {binding}}}}}}}}}}}};
  }
};

TEST_F(ButtonBindingTest, BoundOperationsRunOnClickBeforeCodeListeners) {
  auto r = SceneLoader::LoadFromJson(
      {{"objects",
        {{{"name", "probe"}, {"components", {{{"type", "BindingProbe"}}}}},
         {{"name", "btnPlay"},
          {"components",
           {{{"type", "RectTransform"}},
            {{"type", "Button"},
             {"onClick",
              {{{"target", "probe"}, {"component", "BindingProbe"}, {"op", "Open"}},
               {{"target", "probe"}, {"component", "BindingProbe"}, {"op", "Count"}, {"arg", 3}}}}}}}}}}},
      "scenes/menu.json");
  ASSERT_TRUE(r.ok) << r.message();
  auto* probe = World::Get().Find("probe")->GetComponent<BindingProbe>();
  auto* button = World::Get().Find("btnPlay")->GetComponent<Button>();
  // Added only to be cleared again: if RemoveAllListeners left it in place, "code" would show up
  // twice in the calls.
  button->onClick.AddListener([&] { probe->calls.push_back("code"); });
  button->onClick.RemoveAllListeners();  // clears code listeners only
  button->onClick.AddListener([&] { probe->calls.push_back("code"); });
  EXPECT_TRUE(events().Click(*button));
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Open", "Count 3", "code"}));

  // Copies call the same target; the writer keeps the bindings.
  GameObject* copy = World::Get().Instantiate(button->gameObject());
  // Drops the first click's entries, so what follows is the copy's doing alone.
  probe->calls.clear();
  copy->GetComponent<Button>()->Press();
  // There is no "code" entry: the copy has the bindings from the scene but not the listener added
  // in code.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Open", "Count 3"}));
  const json written = SceneWriter::Write(r.roots);
  // Only the loaded roots were written, so the indices follow the document above: the second
  // object is btnPlay, its second component the Button, and the second binding the Count call with
  // 3.
  EXPECT_EQ(written["objects"][1]["components"][1]["onClick"][1]["arg"], 3);
}

TEST_F(ButtonBindingTest, SliderBindingWithoutArgumentGetsTheNewValue) {
  auto r =
      SceneLoader::LoadFromJson(Scene({{"target", "probe"}, {"component", "BindingProbe"}, {"op", "Volume"}},
                                      "onValueChanged", "Slider"),
                                "scenes/settings.json");
  ASSERT_TRUE(r.ok) << r.message();
  // The widget keeps the name btnPlay even when Scene makes it a Slider. Its binding has no "arg",
  // so the event's own value is what reaches Volume.
  World::Get().Find("menu/btnPlay")->GetComponent<Slider>()->setValue(0.25f);
  EXPECT_EQ(World::Get().Find("probe")->GetComponent<BindingProbe>()->calls,
            (std::vector<std::string>{"Volume 0.25"}));
}

TEST_F(ButtonBindingTest, BadBindingsAreLoadErrorsNamingFileObjectAndField) {
  struct Case {
    const char* name;
    json binding;
    // A piece of the expected message, matched as a substring; the two Count cases share theirs.
    std::string problem;
  };
  // Each case spoils one part of a binding that would otherwise load. Count without "arg" fails
  // here because a button's click, unlike a slider's change, has no value to pass on.
  const Case cases[] = {
      {"unknown operation",
       {{"target", "probe"}, {"component", "BindingProbe"}, {"op", "Close"}},
       "'BindingProbe' has no operation 'Close'"},
      {"unknown component",
       {{"target", "probe"}, {"component", "Nope"}, {"op", "Open"}},
       "unknown component type 'Nope'"},
      {"target lacks the component",
       {{"target", "menu"}, {"component", "BindingProbe"}, {"op", "Open"}},
       "object 'menu' has no 'BindingProbe'"},
      {"argument of the wrong kind",
       {{"target", "probe"}, {"component", "BindingProbe"}, {"op", "Count"}, {"arg", "three"}},
       "operation 'Count' takes a"},
      {"value needed but none given",
       {{"target", "probe"}, {"component", "BindingProbe"}, {"op", "Count"}},
       "operation 'Count' takes a"},
      {"no such target",
       {{"target", "nobody"}, {"component", "BindingProbe"}, {"op", "Open"}},
       "names no object"},
      {"no operation name", {{"target", "probe"}, {"component", "BindingProbe"}}, "needs \"op\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sd::FreshStart();
    auto r = SceneLoader::LoadFromJson(Scene(c.binding), "scenes/level1.json");
    EXPECT_FALSE(r.ok);
    // One bad binding must give exactly one message. The ASSERT also guards the access to
    // errors[0] below.
    ASSERT_EQ(r.errors.size(), 1u) << r.message();
    const std::string& e = r.errors[0];
    EXPECT_NE(e.find("scenes/level1.json"), std::string::npos) << e;
    EXPECT_NE(e.find("menu/btnPlay"), std::string::npos) << e;
    EXPECT_NE(e.find("Button.onClick[0]"), std::string::npos) << e;
    EXPECT_NE(e.find(c.problem), std::string::npos) << e;
    EXPECT_EQ(World::Get().Find("probe"), nullptr);  // nothing of a refused file is built
  }
}

}  // namespace
}  // namespace sd::test

// The settings file: what it sets reaches the services, and a bad value is refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Reset.h"
#include "engine/device/Application.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/GameSettings.h"

namespace {

class GameSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::ResetAll();
    // The process id keeps test programs running side by side out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("sd-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    sd::Assets::SetRoot(dir_.string());
  }
  void TearDown() override {
    sd::ResetAll();
    std::filesystem::remove_all(dir_);
  }
  // The stream is a temporary, so the file is flushed and closed at the end of its statement,
  // before it is read. A second Load in one test replaces the earlier text.
  bool Load(const std::string& text, std::string& error) {
    std::ofstream(dir_ / "settings.json") << text;
    return sd::LoadGameSettings("settings.json", error);
  }
  std::filesystem::path dir_;
};

TEST_F(GameSettings, TheIdentifierAndLayerNamesAreApplied) {
  std::string error;
  ASSERT_TRUE(
      Load(R"({"applicationIdentifier": "com.example.dash", "layers": {"8": "Runner"}, "buildScenes": []})",
           error))
      << error;
  EXPECT_EQ(sd::Application::identifier(), "com.example.dash");
  EXPECT_EQ(sd::Physics::NameToLayer("Runner"), 8);
  EXPECT_EQ(sd::ShadowGroundLayers(), sd::Physics::DefaultRaycastLayers) << "unnamed: all but Ignore Raycast";
}

TEST_F(GameSettings, ShadowsSkipTheLayersNamedHereOrBefore) {
  std::string error;
  ASSERT_TRUE(Load(R"({"layers": {"8": "Runner"}, "shadowsSkipLayers": ["Runner", "Water"]})", error))
      << error;
  // Runner is layer 8 from this file, while Water is 4 without being named in it. Bits 8 and 4
  // make 256 + 16 = 272, and the mask is every bit but those.
  EXPECT_EQ(sd::ShadowGroundLayers(), ~((1 << 8) | (1 << 4)));
  // An empty list skips nothing and so gives all layers, unlike a missing field, which leaves the
  // default mask.
  ASSERT_TRUE(Load(R"({"shadowsSkipLayers": []})", error)) << error;
  EXPECT_EQ(sd::ShadowGroundLayers(), sd::Physics::AllLayers);
  sd::ResetAll();
  EXPECT_EQ(sd::ShadowGroundLayers(), sd::Physics::DefaultRaycastLayers);
}

// Several texts put good fields before the bad one, such as a valid identifier followed by layer
// 40. A loader that applied fields as it read them would give the right message and still fail the
// checks on identifier, layer and mask.
TEST_F(GameSettings, ABadValueIsRefusedWithTheFieldAndNothingIsApplied) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"applicationIdentifier": 7})",
       "settings.json: field 'applicationIdentifier': expected a non-empty text"},
      {R"({"applicationIdentifier": "com.x", "layers": {"40": "Far"}})",
       "settings.json: field 'layers.40': the layer must be a number 0 to 31"},
      {R"({"layers": {"x": "Far"}})", "settings.json: field 'layers.x': the layer must be a number 0 to 31"},
      {R"({"layers": {"9": 3}})", "settings.json: field 'layers.9': expected a layer name"},
      {R"({"layers": []})", "settings.json: field 'layers': expected an object of layer number to name"},
      {R"({"applicationIdentifier": "com.x", "shadowsSkipLayers": "Runner"})",
       "settings.json: field 'shadowsSkipLayers': expected a list of layer names"},
      {R"({"applicationIdentifier": "com.x", "layers": {"8": "Runner"}, "shadowsSkipLayers": ["Runner", "Runers"]})",
       "settings.json: field 'shadowsSkipLayers[1]': no layer is named \"Runers\""},
      {R"({"shadowsSkipLayers": [8]})", "settings.json: field 'shadowsSkipLayers[0]': expected a layer name"},
  };
  // There is no reset between cases, so a value that slipped through in one would also show in
  // those after it.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Load(c.text, error)) << c.text;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(sd::Application::identifier(), "com.stickdash.game") << c.text;
    EXPECT_EQ(sd::Physics::NameToLayer("Runner"), -1) << c.text;
    EXPECT_EQ(sd::ShadowGroundLayers(), sd::Physics::DefaultRaycastLayers) << c.text;
  }
}

}  // namespace

// The rate prompt's link: the store address from the settings, the application identifier as the
// percent-encoded value of its `id` key, opened only as a web address.
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Application.h"
#include "engine/runtime/StandardSystems.h"
#include "game/menus/DontDestroy.h"
#include "game/menus/PanelConfirm.h"
#include "game/menus/StartScene.h"

namespace {

// Replaces the system's link opener with one that records each address, so that no browser starts
// and tests can compare exactly what would have been opened.
class RateLink : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::FreshStart();
    std::string error;
    ASSERT_TRUE(sd::SceneManager::LoadSettings("settings.json", error)) << error;
    sd::Application::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    ASSERT_TRUE(sd::SceneLoader::InstantiatePrefab(StartScene::kRootPrefab).ok);
    ASSERT_TRUE(DontDestroy::Instance);
  }
  void TearDown() override {
    // The opener captures this fixture, so it has to be dropped before the fixture is destroyed.
    sd::Application::SetUrlOpener({});
    sd::ResetAll();
  }
  // Accepts the prompt the way its Yes button does.
  void Accept() {
    DontDestroy::Instance->ShowRate();
    ASSERT_TRUE(DontDestroy::Instance->confirmPanel);
    DontDestroy::Instance->confirmPanel->OnButtonYes();
  }
  std::vector<std::string> opened;
};

TEST_F(RateLink, OpensTheConfiguredStoreWithTheIdentifierEncodedAsOneValue) {
  const std::string store = sd::SceneManager::settings()["storeListing"].get<std::string>();
  sd::Application::SetIdentifier("com.stick dash&id=evil#x");
  Accept();
  ASSERT_EQ(opened.size(), 1u);
  // Space, &, = and # become %20, %26, %3D and %23. Left as they are, & would begin a second
  // parameter and # would cut the query short.
  EXPECT_EQ(opened[0], store + "?id=com.stick%20dash%26id%3Devil%23x");
}

TEST_F(RateLink, AStoreSettingThatIsNotAWebAddressOpensNothing) {
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://x.example/a b", ""}) {
    nlohmann::json settings = sd::SceneManager::settings();
    settings["storeListing"] = bad;
    // The provider answers every file request with the altered settings, so reloading
    // settings.json picks up the bad value. It is removed again before the prompt is accepted.
    sd::Assets::SetFileProvider([text = settings.dump()](const std::string&) { return std::optional(text); });
    std::string error;
    ASSERT_TRUE(sd::SceneManager::LoadSettings("settings.json", error)) << error;
    sd::Assets::SetFileProvider(nullptr);
    Accept();
    // The list is never cleared between cases, so one opened address would also fail those after
    // it.
    EXPECT_TRUE(opened.empty()) << bad << " -> " << (opened.empty() ? "" : opened[0]);
  }
}

}  // namespace

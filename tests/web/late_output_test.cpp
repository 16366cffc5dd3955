// The web build's sound output that opens the device at the first touch: what the game played
// before it opened reaches the device as a player would expect.
#include <gtest/gtest.h>

#include "apps/web/LateOutput.h"
#include "engine/audio/AudioClip.h"

namespace {

// A device that writes down what it is told.
struct Recorder final : sd::AudioOutput {
  std::vector<std::string>* log;
  explicit Recorder(std::vector<std::string>* l) : log(l) {}
  std::string_view name() const override { return "recorder"; }
  void Start(int voice, const std::shared_ptr<const sd::AudioClip>&, const sd::VoiceSettings& s) override {
    log->push_back("start " + std::to_string(voice) + (s.loop ? " loop" : "") + " gain " +
                   std::to_string(static_cast<int>(s.gain * 100)));
  }
  void Update(int voice, const sd::VoiceSettings& s) override {
    log->push_back("update " + std::to_string(voice) + " gain " +
                   std::to_string(static_cast<int>(s.gain * 100)));
  }
  void Stop(int voice) override { log->push_back("stop " + std::to_string(voice)); }
  void SetMasterGain(float g) override {
    log->push_back("master " + std::to_string(static_cast<int>(g * 100)));
  }
};

TEST(LateOutput, TheMusicStartedBeforeTheFirstTouchPlaysWhenTheDeviceOpens) {
  std::vector<std::string> log;
  int opened = 0;
  sd::web::LateOutput out([&](std::string&) {
    ++opened;
    return std::make_unique<Recorder>(&log);
  });
  auto clip = std::make_shared<sd::AudioClip>(8000, std::vector<float>(800, 0.0f));
  out.SetMasterGain(0.5f);
  out.Start(1, clip, {1.0f, 1, true});   // the music
  out.Update(1, {0.8f, 1, true});        // its volume changed
  out.Start(2, clip, {1.0f, 1, false});  // a click nobody could hear
  out.Start(3, clip, {1.0f, 1, true});   // a loop stopped before the touch
  out.Stop(3);
  EXPECT_FALSE(out.opened());
  EXPECT_EQ(opened, 0) << "nothing opens the device before the first touch";
  EXPECT_TRUE(log.empty());

  out.Open();
  out.Open();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"master 50", "start 1 loop gain 80"}));

  // From then on everything goes straight to the device.
  log.clear();
  out.Start(4, clip, {0.5f, 1, false});
  out.Stop(1);
  EXPECT_EQ(log, (std::vector<std::string>{"start 4 gain 50", "stop 1"}));
  EXPECT_EQ(out.name(), "recorder");
}

TEST(LateOutput, ADeviceThatCannotOpenLeavesTheGameSilent) {
  sd::web::LateOutput out([](std::string& why) {
    why = "no device";
    return std::unique_ptr<sd::AudioOutput>();
  });
  out.Start(1, nullptr, {1.0f, 1, true});
  out.Open();
  EXPECT_EQ(out.name(), "silent");
  out.Stop(1);  // and the game carries on
}

}  // namespace

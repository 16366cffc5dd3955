/*
 * Checks how an audio output is chosen, then what the OpenAL one really produces. The choice is
 * driven with a fake opener, so no sound hardware takes part. The rendering tests install an
 * AudioSystem around a loopback device, play sources through the world and pull frames by hand
 * with Render. Sound advances only as those frames are pulled, and loudness is judged by RMS.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/openal/OpenALOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/runtime/StandardSystems.h"

namespace {

// Stands in for a working device; only its name matters, to tell it apart from the silent output.
class NamedOutput final : public sd::AudioOutput {
 public:
  std::string_view name() const override { return "device"; }
  void Start(int, const std::shared_ptr<const sd::AudioClip>&, const sd::VoiceSettings&) override {}
  void Update(int, const sd::VoiceSettings&) override {}
  void Stop(int) override {}
};

// An unset and an empty setting both try the device; "silent" must not even ask for it, though it
// would open. Each row that ends silent logs exactly one line.
TEST(AudioOutputChoice, FallsBackToSilenceWithOneLineAndHonoursTheSetting) {
  struct Case {
    const char* setting;
    bool deviceOpens;
    const char* chosen;
    bool asksForDevice;
    const char* logged;  // the single line's telling part, or null for none
  } cases[] = {
      {nullptr, false, "silent", true, "no sound device (no ALSA here); playing silently"},
      {"", false, "silent", true, "no sound device"},
      {nullptr, true, "device", true, nullptr},
      {"silent", true, "silent", false, "SD_AUDIO=silent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.setting ? c.setting : "(unset)") << ", device " << c.deviceOpens);
    sd::LogCapture log;
    bool asked = false;
    auto output = sd::Audio::Choose(c.setting, [&](std::string& error) -> std::unique_ptr<sd::AudioOutput> {
      asked = true;
      if (c.deviceOpens) return std::make_unique<NamedOutput>();
      error = "no ALSA here";
      return nullptr;
    });
    ASSERT_TRUE(output);
    EXPECT_EQ(output->name(), c.chosen);
    EXPECT_EQ(asked, c.asksForDevice);
    if (c.logged) {
      ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
      EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0];
    } else {
      EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
    }
  }
}

// A loopback device renders what OpenAL would play, into memory.
class OpenALLoopbackTest : public ::testing::Test {
 protected:
  static constexpr int kRate = 44100;
  void SetUp() override {
    sd::FreshStart();
    std::string error;
    auto device = sd::OpenALOutput::OpenLoopback(kRate, error);
    if (!device) GTEST_SKIP() << error;
    // The system takes ownership in the move below, so the raw pointer is taken first; the tests
    // render through it.
    al = device.get();
    sd::World::Get().Install<sd::AudioSystem>({{sd::Phase::BeginFrame, 10}}, std::move(device));
  }
  void TearDown() override { sd::ResetAll(); }
  // Root mean square of one channel over the second half of `frames` rendered frames, after any
  // start-up ramp of the mixer.
  double RenderRms(int frames) {
    std::vector<float> pcm = al->Render(frames);
    double sum = 0;
    int n = 0;
    // Samples are interleaved in stereo, so 2 * f picks the left channel of frame f.
    for (int f = frames / 2; f < frames; ++f, ++n) sum += pcm[2 * f] * pcm[2 * f];
    return std::sqrt(sum / n);
  }
  sd::AudioSource* Source(float volume) {
    auto* s = sd::World::Get().CreateObject("speaker")->AddComponent<sd::AudioSource>();
    // 22050 samples at 22050 Hz make exactly one second, which the end-of-clip test counts on.
    std::vector<float> sine(22050);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * i / 22050.0f);
    s->clip = std::make_shared<sd::AudioClip>(22050, std::move(sine));
    s->setVolume(volume);
    return s;
  }
  sd::OpenALOutput* al = nullptr;
};

TEST_F(OpenALLoopbackTest, PlayedClipIsRenderedAndScaledByVolume) {
  EXPECT_LT(RenderRms(4410), 1e-6) << "nothing plays yet";
  auto* loud = Source(1);
  loud->Play();
  const double full = RenderRms(8820);
  EXPECT_GT(full, 0.1);
  loud->Stop();
  // Discards 0.05 s so that the tail of the stopped voice does not count as sound in the next
  // measurement.
  RenderRms(2205);
  EXPECT_LT(RenderRms(4410), 1e-6) << "stopped";
  auto* quiet = Source(0.5f);
  quiet->Play();
  const double half = RenderRms(8820);
  EXPECT_NEAR(half / full, 0.5, 0.03);
  quiet->setVolume(1);
  RenderRms(2205);
  EXPECT_NEAR(RenderRms(8820) / full, 1.0, 0.03) << "a volume change reaches a playing voice";
}

TEST_F(OpenALLoopbackTest, ClipThatDoesNotLoopEndsOnTheDeviceToo) {
  auto* s = Source(1);
  s->Play();
  EXPECT_EQ(al->playingSources(), 1);
  RenderRms(kRate + 4410);  // past the clip's 1 s
  EXPECT_EQ(al->playingSources(), 0);
  s->loop = true;
  s->Play();
  // Two seconds is twice the clip's length, so a source still playing must have wrapped.
  RenderRms(2 * kRate);
  EXPECT_EQ(al->playingSources(), 1);
}

}  // namespace

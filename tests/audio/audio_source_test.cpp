/*
 * Drives audio sources through a stepped world and checks which voices they hold on the output. A
 * recording output replaces the device and keeps the last settings of each live voice, so a test
 * can compare a source's own view (playing, time, voice count) with what the output was told. Time
 * moves only through Frames, in steps of 1/60 s, so a 0.1 s clip ends on the sixth step.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/runtime/StandardSystems.h"

namespace {

// Keeps what the sources asked of the output: the voices live and their last settings.
class RecordingOutput final : public sd::AudioOutput {
 public:
  // Keyed by voice number: Start adds an entry, Update may only change an existing one and Stop
  // removes it, so an empty map means silence.
  std::map<int, sd::VoiceSettings> live;
  int started = 0;
  std::string_view name() const override { return "recording"; }
  void Start(int voice, const std::shared_ptr<const sd::AudioClip>&, const sd::VoiceSettings& s) override {
    live[voice] = s;
    ++started;
  }
  void Update(int voice, const sd::VoiceSettings& s) override {
    ASSERT_TRUE(live.count(voice)) << "update of a stopped voice";
    live[voice] = s;
  }
  void Stop(int voice) override { live.erase(voice); }
};

std::shared_ptr<sd::AudioClip> Tone(double seconds) {
  // At 1000 samples per second, 0.1 s gives 100 samples; their constant value is irrelevant, as
  // only the length matters here.
  return std::make_shared<sd::AudioClip>(1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.5f));
}

constexpr double kFrame = 1.0 / 60;

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::FreshStart();
    auto rec = std::make_unique<RecordingOutput>();
    // The pointer is kept before the system takes ownership, and is used only to look at the
    // recording.
    out = rec.get();
    sd::World::Get().Install<sd::AudioSystem>({{sd::Phase::BeginFrame, 10}}, std::move(rec));
    source = sd::World::Get().CreateObject("audio")->AddComponent<sd::AudioSource>();
    source->clip = Tone(0.1);
  }
  void TearDown() override { sd::ResetAll(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) sd::World::Get().Step(kFrame);
  }
  RecordingOutput* out = nullptr;
  sd::AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, ClipPlaysToItsEndAndStopsByItself) {
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(out->live.size(), 1u);
  Frames(5);  // 0.083 s of 0.1
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 5 * kFrame, 1e-5);
  Frames(1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(out->live.empty()) << "the output is told when a voice ends";
}

TEST_F(AudioSourceTest, LoopingClipWrapsUntilLoopIsTurnedOff) {
  source->loop = true;
  source->Play();
  Frames(30);  // 0.5 s: five times round
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.0, 1e-3);
  // Three frames into a new cycle (0.05 s), looping is switched off; three more reach 0.1 s, where
  // the clip ends instead of wrapping.
  Frames(3);
  source->loop = false;
  Frames(1);
  ASSERT_EQ(out->live.size(), 1u);
  EXPECT_FALSE(out->live.begin()->second.loop) << "the change reaches the output";
  Frames(1);
  EXPECT_TRUE(source->isPlaying());
  Frames(1);  // 0.1 s: the end of this cycle
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginningAndStopSilencesEverything) {
  source->Play();
  Frames(3);
  source->Play();
  EXPECT_FLOAT_EQ(source->time(), 0);
  EXPECT_EQ(out->started, 2);
  EXPECT_EQ(out->live.size(), 1u) << "the old voice is stopped";
  source->PlayOneShot(Tone(1));
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(out->live.empty());
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheMainClip) {
  source->loop = true;
  source->Play();
  // A click lasts three frames. The first runs from frame 0 to 3 and the second from 1 to 4, so
  // the voice counts, main clip included, go 3, 2, 2, 1.
  auto click = Tone(0.05);
  source->PlayOneShot(click);
  Frames(1);
  source->PlayOneShot(click, 0.5f);
  EXPECT_EQ(source->voiceCount(), 3);
  Frames(2);  // the first click has ended, the second not
  EXPECT_EQ(source->voiceCount(), 2);
  source->Play();  // restarting the main clip leaves one-shots alone
  EXPECT_EQ(source->voiceCount(), 2);
  Frames(1);
  EXPECT_EQ(source->voiceCount(), 1);
  EXPECT_TRUE(source->isPlaying());
  source->loop = false;
  Frames(6);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlaysOnWhileTheGameIsPaused) {
  // A time scale of 0 stops game time, yet the clip still ends after six frames, so playback runs
  // on unscaled time.
  sd::Time::setTimeScale(0);
  source->Play();
  Frames(5);
  EXPECT_NEAR(source->time(), 5 * kFrame, 1e-5);
  Frames(1);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, VolumeIsClampedAndAppliesToWhatIsPlaying) {
  source->loop = true;
  source->Play();
  source->PlayOneShot(Tone(1), 0.5f);
  source->setVolume(0.8f);
  std::vector<float> gains;
  for (auto& [id, s] : out->live) gains.push_back(s.gain);
  // Gain is the source volume times the one-shot's own: 0.8, and 0.8 * 0.5 = 0.4. The map lists
  // voices by number, so the order expected here needs the main clip, started first, to have the
  // lower one.
  EXPECT_EQ(gains, (std::vector<float>{0.8f, 0.4f}));
  for (auto [set, read] : {std::pair{1.5f, 1.0f}, {-2.0f, 0.0f}, {0.25f, 0.25f}}) {
    source->setVolume(set);
    EXPECT_FLOAT_EQ(source->volume(), read);
  }
}

TEST_F(AudioSourceTest, DisabledSourceStopsAndRefusesToPlay) {
  source->loop = true;
  source->Play();
  source->setEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(out->live.empty());
  // Each refused call logs one warning, hence two lines.
  sd::LogCapture log(sd::LogLevel::Warning);
  source->Play();
  source->PlayOneShot(Tone(0.1));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(AudioSourceTest, SceneFieldsNameGameClipsAndPlayOnAwakeStartsThem) {
  auto loaded = sd::SceneLoader::LoadFromJson(nlohmann::json::parse(R"({"objects": [
      {"name": "music", "components": [{"type": "AudioSource", "clip": "music/background", "loop": true,
                                        "volume": 0.5}]},
      {"name": "fx", "components": [{"type": "AudioSource", "clip": "sfx/click", "playOnAwake": false}]},
      {"name": "ears", "components": [{"type": "AudioListener"}]}]})"));
  ASSERT_TRUE(loaded.ok) << loaded.message();
  auto* music = loaded.roots[0]->GetComponent<sd::AudioSource>();
  auto* fx = loaded.roots[1]->GetComponent<sd::AudioSource>();
  EXPECT_TRUE(music->isPlaying());
  // The fixture's own source was not played and fx does not play on awake, so the only live voice
  // is the music.
  EXPECT_FLOAT_EQ(out->live.rbegin()->second.gain, 0.5f);
  EXPECT_TRUE(out->live.rbegin()->second.loop);
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_EQ(loaded.roots[1]->SendMessage("Play"), 1);
  EXPECT_TRUE(fx->isPlaying());
  loaded.roots[0]->SendMessage("Stop");
  EXPECT_FALSE(music->isPlaying());
}

}  // namespace

/*
 * Builds sounds from lists of timed notes. One constant table pairs an asset name with a length in
 * seconds and a drawing function, and registration, Names and Make all read it, so an entry added
 * there reaches all three. A drawing function gets a buffer already sized for its clip, renders
 * one or more instruments into it and normalises last. Registering passes on only the length and
 * the function, so no samples are computed at start-up.
 */
#include "game/content/GameClips.h"

#include <algorithm>
#include <functional>
#include <map>

#include "engine/audio/ClipRecipes.h"
#include "engine/audio/Synth.h"

namespace sd {

namespace {

using synth::Instrument;
using synth::MidiHz;
using synth::Note;
using synth::Wave;

constexpr int kRate = GameClips::kSampleRate;

// Rounds to the nearest sample, because a bare cast would drop one whenever the product landed
// just under a whole number. 0.06 s gives 1323 samples at 22050 Hz.
size_t Samples(double seconds) { return static_cast<size_t>(seconds * kRate + 0.5); }

constexpr double kClickSeconds = 0.06;
// A note is start, length, frequency and volume, with times in seconds; noise notes leave the
// frequency at 0. Both layers share the buffer, so Normalise has to follow the last Render to set
// the level of the mix.
void Click(std::vector<float>& out) {
  Instrument blip{Wave::Sine, {0.001f, 0.035f, 0, 0.01f}, 1.0f, 0.5f, 0.04f};
  synth::Render(blip, {{0, 0.04, 1800, 1}}, kRate, out, false);
  Instrument tick{Wave::Noise, {0.0005f, 0.008f, 0, 0.004f}, 0.35f, 0, 0.1f, 6000, 7};
  synth::Render(tick, {{0, 0.01, 0, 1}}, kRate, out, false);
  synth::Normalise(out, 0.7f);
}

constexpr double kHurtSeconds = 0.45;
void Hurt(std::vector<float>& out) {
  Instrument oof{Wave::Square, {0.005f, 0.25f, 0.3f, 0.08f}, 1.0f, 1.3f, 0.35f, 2400};
  synth::Render(oof, {{0, 0.3, 560, 1}}, kRate, out, false);
  Instrument thump{Wave::Noise, {0.001f, 0.07f, 0, 0.02f}, 0.8f, 0, 0.1f, 1500, 11};
  synth::Render(thump, {{0, 0.06, 0, 1}}, kRate, out, false);
  synth::Normalise(out, 0.75f);
}

// A coin: two bright bell tones a fourth apart.
constexpr double kCoinSeconds = 0.22;
void Coin(std::vector<float>& out) {
  Instrument bell{Wave::Triangle, {0.001f, 0.12f, 0, 0.05f}, 1.0f, 0, 0.1f};
  // The second tone starts at 0.055 s, just after the first ends at 0.05 s, so they are heard as a
  // step up and not as a chord.
  synth::Render(bell, {{0, 0.05, MidiHz(88), 0.8f}, {0.055, 0.1, MidiHz(93), 1}}, kRate, out, false);
  synth::Normalise(out, 0.55f);
}

// The countdown's beep for each number, and the longer, higher one for GO.
constexpr double kBeepSeconds = 0.2;
void Beep(std::vector<float>& out) {
  Instrument beep{Wave::Square, {0.003f, 0.05f, 0.5f, 0.04f}, 1.0f, 0, 0.1f, 3000};
  synth::Render(beep, {{0, 0.12, MidiHz(72), 1}}, kRate, out, false);
  synth::Normalise(out, 0.5f);
}
constexpr double kGoSeconds = 0.5;
void Go(std::vector<float>& out) {
  Instrument beep{Wave::Square, {0.003f, 0.08f, 0.6f, 0.12f}, 1.0f, 0, 0.1f, 3600};
  synth::Render(beep, {{0, 0.34, MidiHz(84), 1}}, kRate, out, false);
  // Five semitones below the main note and at half its volume, starting with it to thicken the
  // tone. The main note, 84, is an octave above Beep's 72.
  synth::Render(beep, {{0, 0.34, MidiHz(79), 0.5f}}, kRate, out, false);
  synth::Normalise(out, 0.6f);
}

// The win: a rising major arpeggio that lands on a held chord.
constexpr double kJingleSeconds = 1.4;
void Jingle(std::vector<float>& out) {
  Instrument lead{Wave::Square, {0.004f, 0.08f, 0.55f, 0.2f}, 0.8f, 0, 0.1f, 3200};
  Instrument pad{Wave::Triangle, {0.01f, 0.2f, 0.6f, 0.3f}, 0.7f, 0, 0.1f};
  const int tune[] = {72, 76, 79, 84};
  std::vector<Note> notes;
  notes.reserve(5);
  // Starts fall at 0, 0.12, 0.24 and 0.36 s; each note lasts 0.1 s, which leaves a short gap
  // before the next.
  for (int i = 0; i < 4; ++i) notes.push_back({i * 0.12, 0.1, MidiHz(tune[i]), 1});
  // Ends at 1.05 s, as the pad chord does, leaving 0.35 s of the 1.4 s clip for the sound to die
  // away.
  notes.push_back({0.5, 0.55, MidiHz(84), 1});
  synth::Render(lead, notes, kRate, out, false);
  synth::Render(pad, {{0.5, 0.55, MidiHz(60), 1}, {0.5, 0.55, MidiHz(64), 1}, {0.5, 0.55, MidiHz(67), 1}},
                kRate, out, false);
  synth::Normalise(out, 0.6f);
}

// A crowd's cheer: many short bursts of filtered noise swelling and fading.
constexpr double kCheerSeconds = 1.8;
void Cheer(std::vector<float>& out) {
  std::vector<Note> bursts;
  for (int i = 0; i < 36; ++i) {
    const double t = i * 0.04;
    // Climbs from 0 to 1 over the first half second, then falls to about 0.18 at the last burst (t
    // = 1.4). It would go below zero past t = 1.6, which the max below guards against if bursts
    // are added.
    const float swell = static_cast<float>(t < 0.5 ? t / 0.5 : 1 - (t - 0.5) / 1.1);
    // Lengths cycle through 0.08, 0.11 and 0.14 s while starts are 0.04 s apart, so bursts overlap
    // into a continuous roar. Volume runs from 0.3 up to 1.
    bursts.push_back({t, 0.08 + (i % 3) * 0.03, 0, 0.3f + 0.7f * std::max(0.0f, swell)});
  }
  synth::Render({Wave::Noise, {0.02f, 0.1f, 0.5f, 0.15f}, 1.0f, 0, 0.1f, 2200, 17}, bursts, kRate, out,
                false);
  synth::Render({Wave::Noise, {0.05f, 0.2f, 0.6f, 0.3f}, 0.5f, 0, 0.1f, 900, 23}, {{0, 1.2, 0, 1}}, kRate,
                out, false);
  synth::Normalise(out, 0.5f);
}

// Two footfalls a loop: a soft low thud and a scuff of filtered noise.
constexpr double kRunStepsSeconds = 0.5;
void RunSteps(std::vector<float>& out) {
  Instrument thud{Wave::Sine, {0.002f, 0.06f, 0, 0.02f}, 1.0f, 1.0f, 0.07f};
  Instrument scuff{Wave::Noise, {0.002f, 0.04f, 0, 0.02f}, 0.5f, 0, 0.1f, 900, 3};
  // The steps are half a loop apart, so the rhythm stays even across the repeat. The second is a
  // little lower and softer, so the two feet differ.
  synth::Render(thud, {{0, 0.06, 120, 1}, {0.25, 0.06, 110, 0.9f}}, kRate, out, true);
  synth::Render(scuff, {{0, 0.04, 0, 1}, {0.25, 0.04, 0, 0.8f}}, kRate, out, true);
  synth::Normalise(out, 0.6f);
}

// Tempo and length of a tune in 4/4. The clip length comes from here, but the tunes below write
// exactly four bars, so changing `bars` alone would not add or remove notes. At 112 bpm, four bars
// are 16 beats of about 0.536 s, or 8.57 s.
struct Song {
  double bpm;
  int bars;
  constexpr double beat() const { return 60.0 / bpm; }
  constexpr double seconds() const { return bars * 4 * beat(); }
};
constexpr Song kBackgroundSong{112, 4};
constexpr Song kInGameSong{140, 4};

// Four bars of C - Am - F - G with a pad, a walking bass and a pentatonic tune.
void Background(std::vector<float>& out) {
  const Song song = kBackgroundSong;
  const double b = song.beat();
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  std::vector<Note> pad, bass, tune;
  for (int bar = 0; bar < 4; ++bar) {
    for (int n : chords[bar]) pad.push_back({bar * 4 * b, 4 * b - 0.05, MidiHz(n), 0.3f});
    const int root = chords[bar][0] - 24;
    // Root, fifth, octave, fifth, starting two octaves below the chord's lowest note: the C bar
    // walks 36, 43, 48, 43.
    const int walk[4] = {root, root + 7, root + 12, root + 7};
    for (int beat = 0; beat < 4; ++beat)
      bass.push_back({(bar * 4 + beat) * b, b * 0.8, MidiHz(walk[beat]), 0.8f});
  }
  // Eighth-note steps of a C major pentatonic line; -1 is a rest.
  const int line[32] = {72, 74, 76, 79, 76, 74, 72, -1, 69, 72, 74, 76, 74, 72, 69, -1,
                        65, 69, 72, 74, 72, 69, 67, -1, 67, 71, 74, 76, 74, 71, 67, -1};
  // 32 half-beat steps fill the 16 beats exactly. A rest adds no note but still takes up its step,
  // since start times come from the index.
  for (int i = 0; i < 32; ++i)
    if (line[i] > 0) tune.push_back({i * b / 2, b / 2 * 0.9, MidiHz(line[i]), 0.45f});
  synth::Render({Wave::Triangle, {0.3f, 0.5f, 0.6f, 0.4f}, 0.5f}, pad, kRate, out, true);
  synth::Render({Wave::Sine, {0.01f, 0.2f, 0.5f, 0.1f}, 0.9f}, bass, kRate, out, true);
  synth::Render({Wave::Triangle, {0.01f, 0.15f, 0.4f, 0.12f}, 0.7f}, tune, kRate, out, true);
  synth::Normalise(out, 0.5f);
}

// Faster and driving: Am - F - C - G, kick on the beat, hats on the off-beat, eighth-note bass and
// a sixteenth-note arpeggio.
void InGame(std::vector<float>& out) {
  const Song song = kInGameSong;
  const double b = song.beat();
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}};
  std::vector<Note> kick, hat, bass, arp;
  for (int bar = 0; bar < 4; ++bar) {
    for (int beat = 0; beat < 4; ++beat) {
      const double t = (bar * 4 + beat) * b;
      kick.push_back({t, 0.08, 150, 1});
      hat.push_back({t + b / 2, 0.02, 0, 0.6f});
    }
    // Every fourth eighth jumps an octave: the first bar plays 33, 33, 33, 45, twice.
    for (int e = 0; e < 8; ++e)
      bass.push_back(
          {(bar * 8 + e) * b / 2, b / 2 * 0.7, MidiHz(chords[bar][0] - 24 + (e % 4 == 3 ? 12 : 0)), 0.7f});
    for (int s = 0; s < 16; ++s) {
      // Runs up the chord, then up it again an octave higher, a six-note pattern: 57, 60, 64, 69,
      // 72, 76 in the first bar. Sixteen is not a multiple of six, so the third run is cut after
      // four notes and the next bar starts afresh on its own chord.
      const int n = chords[bar][s % 3] + (s % 6 >= 3 ? 12 : 0);
      arp.push_back({(bar * 16 + s) * b / 4, b / 4 * 0.6, MidiHz(n), 0.35f});
    }
  }
  synth::Render({Wave::Sine, {0.001f, 0.12f, 0, 0.02f}, 1.0f, 1.5f, 0.08f}, kick, kRate, out, true);
  synth::Render({Wave::Noise, {0.001f, 0.03f, 0, 0.01f}, 0.3f, 0, 0.1f, 7000, 5}, hat, kRate, out, true);
  synth::Render({Wave::Square, {0.005f, 0.1f, 0.6f, 0.03f}, 0.35f, 0, 0.1f, 700}, bass, kRate, out, true);
  synth::Render({Wave::Saw, {0.003f, 0.06f, 0.3f, 0.04f}, 0.3f, 0, 0.1f, 2500}, arp, kRate, out, true);
  synth::Normalise(out, 0.5f);
}

// A clip's length and what draws it into a silent buffer of that length.
struct Recipe {
  double seconds;
  void (*render)(std::vector<float>&);
};

// Built on first call, so it is ready even when used during static initialisation, whatever the
// order of the source files. The map keeps its keys in order, which is what makes Names sorted.
const std::map<std::string, Recipe>& Recipes() {
  static const std::map<std::string, Recipe> recipes = {
      {"sfx/run_steps", {kRunStepsSeconds, RunSteps}},
      {"sfx/hurt", {kHurtSeconds, Hurt}},
      {"sfx/click", {kClickSeconds, Click}},
      {"sfx/coin", {kCoinSeconds, Coin}},
      {"sfx/beep", {kBeepSeconds, Beep}},
      {"sfx/go", {kGoSeconds, Go}},
      {"sfx/win_jingle", {kJingleSeconds, Jingle}},
      {"sfx/cheer", {kCheerSeconds, Cheer}},
      {"music/background", {kBackgroundSong.seconds(), Background}},
      {"music/ingame", {kInGameSong.seconds(), InGame}},
  };
  return recipes;
}

// Runs before main for the sake of its side effect; the bool only gives the initialiser somewhere
// to live.
[[maybe_unused]] const bool registered = [] {
  // Synthesised when first played: a headless run loads every level's clips and plays none.
  for (const auto& [name, recipe] : Recipes())
    ClipRecipes::Add(name, kRate, Samples(recipe.seconds), recipe.render);
  return true;
}();

}  // namespace

// Copied from the table once; the returned reference stays valid until the program exits.
const std::vector<std::string>& GameClips::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [name, recipe] : Recipes()) n.push_back(name);
    return n;
  }();
  return names;
}

// Uses the same length and drawing function as the registered recipe, but makes a separate clip on
// each call. The name must match a key exactly, including its "sfx/" or "music/" prefix.
std::shared_ptr<AudioClip> GameClips::Make(const std::string& name) {
  auto it = Recipes().find(name);
  if (it == Recipes().end()) return nullptr;
  auto clip = std::make_shared<AudioClip>(kRate, Samples(it->second.seconds), it->second.render);
  clip->name = name;
  return clip;
}

}  // namespace sd

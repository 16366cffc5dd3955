#pragma once
// A tiny deterministic synthesiser and sequencer for the game's sounds: notes of simple
// instruments (oscillator, envelope, pitch sweep, low-pass) mixed into a mono buffer. The same
// input always gives the same samples; noise comes from a seeded generator.
#include <cstdint>
#include <vector>

namespace sd::synth {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Envelope {
  float attack = 0.005f;  // seconds to full level
  float decay = 0.1f;     // seconds from full level to `sustain`
  float sustain = 0.7f;   // level held until the note's end
  float release = 0.05f;  // seconds from the note's end to silence
};

struct Instrument {
  Wave wave = Wave::Sine;
  Envelope env;
  float gain = 1;
  float sweepOctaves = 0;  // pitch falls this many octaves over `sweepTime`
  float sweepTime = 0.1f;
  float lowpassHz = 0;     // one-pole low-pass cut-off; 0 leaves the sound as it is
  std::uint32_t seed = 1;  // for Wave::Noise
};

struct Note {
  double start = 0;   // seconds
  double length = 0;  // seconds held, before the release
  float hz = 440;
  float gain = 1;
};

float MidiHz(int midiNote);

// Mixes `notes` played on `instrument` into `out` (its size is the clip's length). With `wrap`,
// a tail that runs past the end continues at the start, so a loop joins without a gap.
void Render(const Instrument& instrument, const std::vector<Note>& notes, int sampleRate,
            std::vector<float>& out, bool wrap);

// Scales `samples` so that the loudest one has magnitude `peak`.
void Normalise(std::vector<float>& samples, float peak);

}  // namespace sd::synth

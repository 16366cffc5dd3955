/*
 * Records a runner's samples as small integers, plays them back interpolated, and turns them into
 * text and back. Add quantises each sample into a Packed record, and At unpacks the two records
 * around a time and blends them. Encode writes those same integers, as byte differences where they
 * fit, and Decode sums them again, so a round trip loses nothing beyond the first quantising.
 * Samples carry no time of their own: their index times kInterval is their time, so they must be
 * added in order at that pace.
 */
#include "game/race/GhostTrack.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float kQuantum = 1.0f / 32;
constexpr int kEscape = -128;    // a delta byte that starts an absolute position
constexpr float kPhaseSpan = 4;  // phases are kept modulo four cycles, in 1/64 of a cycle
constexpr float kPhaseSteps = 256 / kPhaseSpan;
const char* const kPrefix = "G1:";

// The position in this list is what gets stored, so a new state belongs at the end; one put in
// between would give saved ghosts other poses. Entry 0 is also the fallback for unknown names and
// indices.
const std::array<std::string, 26> kPoses = {
    "Idle",      "Run",  "Crouch",   "Crawl",  "Ladder", "LadderUp", "Jump",   "Die",   "Push",
    "LadderDie", "Swim", "SwimStay", "Loose",  "Climb",  "Dance",    "Win1",   "Win2",  "Win3",
    "Win4",      "Win5", "dance1",   "dance2", "dance3", "dance4",   "dance5", "dance6"};

const char* const kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const std::vector<std::uint8_t>& in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < in.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{in[i]} << 16) |
                            (i + 1 < in.size() ? std::uint32_t{in[i + 1]} << 8 : 0) |
                            (i + 2 < in.size() ? std::uint32_t{in[i + 2]} : 0);
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    // A last group of one byte ends in "==", one of two bytes in "=".
    out += i + 1 < in.size() ? kBase64[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kBase64[n & 63] : '=';
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view in) {
  if (in.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(in.size() / 4 * 3);
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  for (std::size_t i = 0; i < in.size(); i += 4) {
    const bool last = i + 4 == in.size();
    // Padding counts in the last group only; an '=' anywhere else reaches value(), gives -1 and
    // fails the whole text.
    const int pad = last ? (in[i + 3] == '=') + (in[i + 2] == '=') : 0;
    // Refuses '=' followed by a data character, which the count alone would take for one padding.
    if (pad == 1 && in[i + 2] == '=') return std::nullopt;
    std::uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
      const int v = k >= 4 - pad ? 0 : value(in[i + static_cast<std::size_t>(k)]);
      if (v < 0) return std::nullopt;
      n = (n << 6) | static_cast<std::uint32_t>(v);
    }
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

std::int32_t Quantise(float v) {
  const double q = std::round(static_cast<double>(v) / kQuantum);
  // The clamp keeps the cast within 32 bits however far out the position is.
  return static_cast<std::int32_t>(std::clamp(q, -1e9, 1e9));
}

float WrapDegrees(float d) {
  // fmod keeps the sign, so -30 stays -30 and is then lifted to 330.
  d = std::fmod(d, 360.0f);
  return d < 0 ? d + 360 : d;
}

}  // namespace

int GhostTrack::PoseIndex(std::string_view state) {
  for (std::size_t i = 0; i < kPoses.size(); ++i)
    if (kPoses[i] == state) return static_cast<int>(i);
  return 0;
}

const std::string& GhostTrack::PoseName(int index) {
  return kPoses[index >= 0 && static_cast<std::size_t>(index) < kPoses.size()
                    ? static_cast<std::size_t>(index)
                    : 0];
}

bool GhostTrack::Add(const GhostSample& s) {
  if (samples_.size() >= kMaxSamples) {
    overflow_ = true;
    return false;
  }
  // All the room a track can take, at its first sample: a race then records without growing it.
  if (samples_.empty()) samples_.reserve(kMaxSamples);
  // A heading or phase that is not finite becomes 0, since casting NaN to an integer is undefined.
  const float yaw = std::isfinite(s.yaw) ? WrapDegrees(s.yaw) : 0;
  float phase = std::isfinite(s.phase) ? std::max(0.0f, s.phase) : 0;
  phase = std::fmod(phase, kPhaseSpan);
  Packed p{Quantise(s.position.x),
           Quantise(s.position.y),
           Quantise(s.position.z),
           static_cast<std::uint8_t>(static_cast<int>(std::round(yaw / 360 * 256)) & 255),
           static_cast<std::uint8_t>(PoseIndex(PoseName(s.pose))),
           static_cast<std::uint8_t>(std::min(255, static_cast<int>(phase * kPhaseSteps)))};
  samples_.push_back(p);
  return true;
}

double GhostTrack::duration() const {
  // Counts the gaps, not the samples: 11 samples last 1 second.
  return samples_.empty() ? 0 : static_cast<double>(samples_.size() - 1) * kInterval;
}

GhostSample GhostTrack::Unpack(const Packed& p) {
  return {
      {p.x * kQuantum, p.y * kQuantum, p.z * kQuantum}, p.yaw * 360.0f / 256, p.pose, p.phase / kPhaseSteps};
}

GhostSample GhostTrack::At(double t) const {
  if (samples_.empty()) return {};
  const double at = std::max(0.0, t) / kInterval;
  const std::size_t i = static_cast<std::size_t>(at);
  // Covers the last sample and all times after it, so i + 1 below is a valid index.
  if (i + 1 >= samples_.size()) return Unpack(samples_.back());
  const float f = static_cast<float>(at - static_cast<double>(i));
  const GhostSample a = Unpack(samples_[i]), b = Unpack(samples_[i + 1]);
  GhostSample out = a;
  out.position = a.position + (b.position - a.position) * f;
  // From 350 to 10 degrees the difference is -340, made +20; half way the sum is 360, wrapped to
  // 0.
  float turn = b.yaw - a.yaw;  // the short way round
  if (turn > 180) turn -= 360;
  if (turn < -180) turn += 360;
  out.yaw = WrapDegrees(a.yaw + turn * f);
  // Phases of different poses are not comparable, so across a change of pose the earlier sample's
  // phase stands. Within one pose the phase is taken to run forwards: 3.75 to 0.25 is a step of
  // 0.5, not -3.5.
  if (a.pose == b.pose) {
    float step = b.phase - a.phase;
    if (step < 0) step += kPhaseSpan;  // wrapped round the four kept cycles
    out.phase = std::fmod(a.phase + step * f, kPhaseSpan);
  }
  return out;
}

std::string GhostTrack::Encode() const {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(samples_.size() * 6 + 16);
  auto put32 = [&](std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
  };
  const Packed* prev = nullptr;
  for (const Packed& p : samples_) {
    // The first sample has no predecessor; 1000 fits no delta byte and so forces the absolute
    // form. The subtraction is done in 64 bits so that distant positions cannot overflow it.
    const std::int64_t dx = prev ? std::int64_t{p.x} - prev->x : 1000;
    const std::int64_t dy = prev ? std::int64_t{p.y} - prev->y : 0;
    const std::int64_t dz = prev ? std::int64_t{p.z} - prev->z : 0;
    // -128 is left out because as a first byte it would read as the escape. From x = 320 to 336,
    // half a unit, the delta is 16 and fits.
    auto small = [](std::int64_t d) { return d > kEscape && d <= 127; };
    if (small(dx) && small(dy) && small(dz)) {
      for (std::int64_t d : {dx, dy, dz})
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(d)));
    } else {
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(kEscape)));
      put32(p.x);
      put32(p.y);
      put32(p.z);
    }
    bytes.push_back(p.yaw);
    bytes.push_back(p.pose);
    bytes.push_back(p.phase);
    prev = &p;
  }
  return kPrefix + ToBase64(bytes);
}

std::optional<GhostTrack> GhostTrack::Decode(std::string_view text) {
  const std::string_view prefix(kPrefix);
  // The bare prefix passes and decodes to an empty track, which is what Encode writes for one.
  if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
  const auto bytes = FromBase64(text.substr(prefix.size()));
  if (!bytes) return std::nullopt;
  GhostTrack track;
  std::size_t i = 0;
  const std::size_t n = bytes->size();
  auto get32 = [&](std::int32_t& v) {
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= std::uint32_t{(*bytes)[i++]} << (8 * k);
    v = static_cast<std::int32_t>(u);
  };
  while (i < n) {
    Packed p{};
    if (static_cast<std::int8_t>((*bytes)[i]) == kEscape) {
      // An absolute sample is 16 bytes: the escape, three 32-bit coordinates, low byte first as
      // put32 wrote them, and the three bytes read below.
      if (n - i < 16) return std::nullopt;
      ++i;
      get32(p.x);
      get32(p.y);
      get32(p.z);
    } else {
      // A delta needs a sample before it, so a text that starts with one is refused, as is one cut
      // short.
      if (track.samples_.empty() || n - i < 6) return std::nullopt;
      const Packed& prev = track.samples_.back();
      p.x = prev.x + static_cast<std::int8_t>((*bytes)[i]);
      p.y = prev.y + static_cast<std::int8_t>((*bytes)[i + 1]);
      p.z = prev.z + static_cast<std::int8_t>((*bytes)[i + 2]);
      i += 3;
    }
    p.yaw = (*bytes)[i];
    p.pose = (*bytes)[i + 1];
    p.phase = (*bytes)[i + 2];
    i += 3;
    // Holds decoded tracks to the limits Add keeps: a known pose and at most kMaxSamples samples.
    if (p.pose >= kPoses.size() || track.samples_.size() >= kMaxSamples) return std::nullopt;
    track.samples_.push_back(p);
  }
  return track;
}

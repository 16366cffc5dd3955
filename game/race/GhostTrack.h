#pragma once
// The ghost of one run: where the player's runner was, which way it faced and how it was posed,
// ten times a second from the start signal, and its compact text form for the preference store.
//
// Each sample keeps the runner's world position (which covers its place along the course, its
// lane and its height, also in the finish stretch off the course path), its heading and the
// animation state with its phase. Positions are kept in 1/32 units; a sample whose move from the
// one before fits in ±127/32 units on every axis (up to about 40 units a second) takes three bytes
// for it, any other (a respawn, the first sample) thirteen. Heading, pose and phase take a byte
// each, so a run costs about 6 bytes a sample, 60 bytes a second; the text is that in base64 after
// the prefix "G1:".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

struct GhostSample {
  sd::Vector3 position{0, 0, 0};
  float yaw = 0;  // degrees about the up axis
  int pose = 0;   // index into GhostTrack::PoseName
  float phase = 0;
};

class GhostTrack {
 public:
  static constexpr double kInterval = 0.1;
  // Runs longer than this keep their time but no ghost (no round of the campaign comes close).
  static constexpr double kLongest = 200;
  static constexpr std::size_t kMaxSamples = static_cast<std::size_t>(kLongest / kInterval) + 1;

  // Adds the next sample (quantised as it will be stored); false once the track is full.
  bool Add(const GhostSample& s);
  bool full() const { return overflow_; }
  std::size_t size() const { return samples_.size(); }
  // Seconds from the first sample to the last.
  double duration() const;

  // The ghost `t` seconds after the start: positions, heading and phase interpolated between the
  // two samples around `t`, the pose of the earlier one; the last sample after the end.
  GhostSample At(double t) const;

  std::string Encode() const;
  // nullopt when the text is not a ghost this code wrote.
  static std::optional<GhostTrack> Decode(std::string_view text);

  // The runner's animation states, in a fixed order (stored ghosts refer to them by number).
  static int PoseIndex(std::string_view state);
  static const std::string& PoseName(int index);

 private:
  struct Packed {
    std::int32_t x, y, z;
    std::uint8_t yaw, pose, phase;
  };
  std::vector<Packed> samples_;
  bool overflow_ = false;

  static GhostSample Unpack(const Packed& p);
};

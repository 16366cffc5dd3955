#pragma once
// PCG32 (XSH RR, 64-bit state): a small, fast generator whose output depends only on its seed,
// so the same seed gives the same numbers with every compiler and standard library.
#include <cstdint>

namespace sd {

class Pcg32 {
 public:
  // stream selects one of 2^63 independent sequences.
  explicit Pcg32(std::uint64_t seed = 0, std::uint64_t stream = 54) { Seed(seed, stream); }

  void Seed(std::uint64_t seed, std::uint64_t stream) {
    state_ = 0;
    inc_ = (stream << 1u) | 1u;
    Next();
    state_ += seed;
    Next();
  }

  std::uint32_t Next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

  // Uniform in [0, bound), without the bias of a plain modulo; 0 when bound is 0.
  std::uint32_t Below(std::uint32_t bound) {
    if (bound == 0) return 0;
    std::uint32_t threshold = (0u - bound) % bound;
    for (;;) {
      std::uint32_t r = Next();
      if (r >= threshold) return r % bound;
    }
  }

  struct State {
    std::uint64_t state;
    std::uint64_t inc;
    bool operator==(const State&) const = default;
  };
  State state() const { return {state_, inc_}; }
  void set_state(State s) {
    state_ = s.state;
    inc_ = s.inc | 1u;
  }

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 1;
};

}  // namespace sd

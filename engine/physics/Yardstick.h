#pragma once
// A level-shaped scene in Bullet alone, with none of this module's bookkeeping: the measure a
// frame of the game is held against in the benchmarks. Six kinematic capsules, moved every step
// as runners move along a course, over 300 static boxes (240 solid track pieces and walls, 60
// volumes without contact response), kinematic–static pairs on as the game needs them.
#include <memory>

namespace sd::physics {

class BulletYardstick {
 public:
  BulletYardstick();
  ~BulletYardstick();
  BulletYardstick(const BulletYardstick&) = delete;
  BulletYardstick& operator=(const BulletYardstick&) = delete;

  // Moves the capsules on and takes one Bullet step of 0.02 s.
  void Step();
  // Contact manifolds with points after the last step (so the work cannot be left out).
  int touching() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace sd::physics

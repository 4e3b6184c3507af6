#pragma once

namespace tallowmere {

// Keeps the computer from going to sleep by itself while a recording runs. Holds do not nest:
// one `release` ends any number of `hold`s. Both may be called from any thread.
class SleepGuard {
 public:
  virtual ~SleepGuard() = default;
  virtual void hold() = 0;
  virtual void release() = 0;
};

// For tests and for machines without a way to hold off sleep.
class NoSleepGuard final : public SleepGuard {
 public:
  void hold() override {}
  void release() override {}
};

}  // namespace tallowmere

#pragma once

#include <mutex>
#include <optional>

namespace tallowmere::platform {

// A "delay" inhibitor lock of logind's (`Logind::inhibit`) while it is held: logind holds back the
// sleep or shutdown it announced until the lock's descriptor is closed. Each lock taken is
// counted, so that a late release meant for one lock never gives up the one taken after it. Safe
// from any thread; closed when it goes, and never copied (it holds a mutex).
class LogindDelayLock {
 public:
  ~LogindDelayLock();

  // Holds `descriptor` (nothing when logind refused the lock) in place of the lock held, and counts
  // it as taken.
  void take(std::optional<int> descriptor);
  // The count of the last lock taken.
  unsigned taken() const;
  // Closes the lock held, if any.
  void release();
  // The same, only while the lock held is still the one counted `taken`.
  void release(unsigned taken);
  bool isHeld() const;

 private:
  void close();  // with `lock_` held

  mutable std::mutex lock_;
  int descriptor_ = -1;  // guarded by `lock_`
  unsigned taken_ = 0;   // guarded by `lock_`
};

}  // namespace tallowmere::platform

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace tallowmere {

// The record loop's word that a pass of it went through to the service. The recording-file loop
// listens: asleep in the retry wait a cut network gave it, it goes now rather than at the end of
// a backoff that may have grown to ten minutes, since the service is there again.
//
// Threads: any. A listener is called on the teller's thread with the lock held, so that once
// `forget` has answered, no call of that listener is under way or to come.
class ServiceReached {
 public:
  using Listener = std::function<void()>;

  std::uint64_t listen(Listener listener);
  void forget(std::uint64_t listening);
  void tell();

 private:
  std::mutex mutex_;
  std::map<std::uint64_t, Listener> listeners_;
  std::uint64_t next_ = 0;
};

}  // namespace tallowmere

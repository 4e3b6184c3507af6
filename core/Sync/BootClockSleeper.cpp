// A timer on CLOCK_BOOTTIME that a stop request cuts short through an eventfd.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <thread>

#include "base/FileDescriptor.hpp"
#include "core/Sync/SyncSleeper.hpp"

namespace tallowmere {

SyncSleeper::Duration syncSeconds(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return SyncSleeper::Duration::zero();
  // A day is far beyond any wait of the loops; the cap keeps the conversion defined.
  constexpr double longest = 86'400.0;
  return std::chrono::duration_cast<SyncSleeper::Duration>(std::chrono::duration<double>(std::min(seconds, longest)));
}

void BootClockSleeper::sleep(Duration duration, std::stop_token stop) {
  if (duration <= Duration::zero() || stop.stop_requested()) return;
  base::FileDescriptor timer(::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC));
  base::FileDescriptor cancel(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (timer.get() < 0 || cancel.get() < 0) {
    // Without the descriptors there is still the ordinary clock; a stop is then seen at the end.
    std::this_thread::sleep_for(duration);
    return;
  }
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
  itimerspec wake{};
  wake.it_value.tv_sec = static_cast<time_t>(whole.count());
  wake.it_value.tv_nsec = static_cast<long>((duration - whole).count());
  if (::timerfd_settime(timer.get(), 0, &wake, nullptr) != 0) {
    std::this_thread::sleep_for(duration);
    return;
  }
  const int cancelFD = cancel.get();
  std::stop_callback wakeOnStop(stop, [cancelFD] {
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(cancelFD, &one, sizeof one);
  });
  pollfd fds[2] = {{timer.get(), POLLIN, 0}, {cancelFD, POLLIN, 0}};
  // The timer fired, a stop came, or polling failed: in every case the wait is over.
  while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace tallowmere

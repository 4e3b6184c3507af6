#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

namespace tallowmere {

// What the service's answers say of this computer's clock. Every answer carries the service's
// moment in its "Date" header; set beside this computer's clock before the request went and after
// the answer came, it tells how far this computer's clock is off. Concurrent edits are settled by
// each computer's own clock, so a computer whose clock is off by more than `notableSeconds` says
// so. Safe from any thread.
class ServiceClockWatch {
 public:
  using Moment = std::chrono::system_clock::time_point;
  static constexpr double notableSeconds = 60;

  explicit ServiceClockWatch(std::function<Moment()> now = [] { return std::chrono::system_clock::now(); });

  Moment now() const { return now_(); }
  // One answer: `sent` and `came` on this computer's clock, its "Date" header if it had one. An
  // answer without a readable date changes nothing.
  void answered(Moment sent, Moment came, std::optional<std::string_view> date);
  // Seconds this computer's clock is ahead of the service's (below 0: behind), as the answer with a
  // date to the request sent last told (an answer that comes late to an earlier request is older
  // news); 0 when the service's moment lay between sending and answering, none before.
  std::optional<double> offsetSeconds() const;

  // An HTTP date in its one current form, "Sun, 06 Nov 1994 08:49:37 GMT"; none for any other
  // text or a moment the clock cannot hold.
  static std::optional<Moment> readHTTPDate(std::string_view text);
  // The same form written, for the service double's answers.
  static std::string httpDate(Moment moment);

 private:
  std::function<Moment()> now_;
  mutable std::mutex mutex_;
  std::optional<double> offset_;
  std::optional<Moment> offsetSent_;  // when the request that told `offset_` went
};

}  // namespace tallowmere

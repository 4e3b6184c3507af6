/*
 * Measures the time between beats and treats a long gap as a stall. The main thread moves the beat
 * and judges a gap once it has ended, while lookNow judges the gap still open, from the timer's
 * thread. Both work on state behind one lock, and clocks, timer calls, logging and handlers are
 * used outside it, so a callback can call back in without deadlock.
 */
#include "core/Diagnostics/MainThreadWatch.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

int watchMilliseconds(double seconds) { return static_cast<int>(std::round(seconds * 1000.0)); }

constexpr double watchFirstLook = 2.0;

}  // namespace

MainThreadWatch::MainThreadWatch(Setup setup) : setup_(std::move(setup)) { lastBeat_ = setup_.uptime(); }

// Gives 2, 10, 40 and 70 for n from 0 to 3, then a further 30 seconds per step.
double MainThreadWatch::ongoingDue(int n) {
  if (n == 0) return 2.0;
  if (n == 1) return 10.0;
  return (n - 1) * 30.0 + 10.0;
}

void MainThreadWatch::start(std::shared_ptr<LookTimer> look) {
  double cpu = setup_.logs || !setup_.mainThreadCPU ? 0.0 : setup_.mainThreadCPU();
  double now = setup_.uptime();
  {
    std::lock_guard guard(lock_);
    lastBeat_ = now;
    lastBeatCPU_ = cpu;
    waiting_ = false;
    if (setup_.logs) look_ = std::move(look);
  }
  // This delay equals ongoingDue(0), so the first look comes when the first line can be due.
  if (auto timer = lookTimer()) timer->schedule(watchFirstLook);
}

void MainThreadWatch::stop() {
  std::shared_ptr<LookTimer> timer;
  {
    std::lock_guard guard(lock_);
    stopped_ = true;
    // Moved out under the lock, so later calls to lookTimer() find nothing to schedule; cancel()
    // then runs unlocked.
    timer = std::move(look_);
  }
  if (timer) timer->cancel();
}

std::shared_ptr<MainThreadWatch::LookTimer> MainThreadWatch::lookTimer() const {
  std::lock_guard guard(lock_);
  return look_;
}

void MainThreadWatch::awake() {
  double now = setup_.uptime();
  {
    std::lock_guard guard(lock_);
    if (stopped_) return;
    waiting_ = false;
    lastBeat_ = now;
    saidOngoing_ = 0;
  }
  if (auto timer = lookTimer()) timer->schedule(watchFirstLook);
}

void MainThreadWatch::aboutToBlock() {
  // Must come before waiting_ is set: it measures the work just finished, and the idle time that
  // follows is then left out.
  beatNow();
  {
    std::lock_guard guard(lock_);
    if (stopped_) return;
    waiting_ = true;
  }
  if (auto timer = lookTimer()) timer->park();
}

void MainThreadWatch::beatNow() {
  double now = setup_.uptime();
  double cpu = setup_.logs || !setup_.mainThreadCPU ? 0.0 : setup_.mainThreadCPU();
  std::optional<double> stall;
  int milliseconds = 0;
  std::function<void(double)> handler;
  {
    std::lock_guard guard(lock_);
    if (stopped_) return;
    double gap = now - lastBeat_;
    double cpuGap = cpu - lastBeatCPU_;
    // The beat moves before the gap is judged, so the same stretch is not measured twice.
    lastBeat_ = now;
    lastBeatCPU_ = cpu;
    saidOngoing_ = 0;
    // In beat mode a punctual beat already arrives one interval after the last, so the interval is
    // allowed for. With 0.1 and 0.25, a gap of 0.5 is a stall and is counted as 400 ms.
    bool isStall = setup_.logs ? gap >= setup_.threshold : gap >= setup_.threshold + setup_.interval;
    if (!isStall) return;
    milliseconds = watchMilliseconds(setup_.logs ? gap : gap - setup_.interval);
    ++stallCount_;
    // Must precede the update of longest_, as it compares with the old value; the processor time
    // then belongs to the longest stall.
    if (longest_ < milliseconds) longestCPU_ = watchMilliseconds(cpuGap);
    longest_ = std::max(longest_, milliseconds);
    handler = stallEnded_;
    stall = gap;
  }
  if (setup_.logs)
    setup_.log->error(
        LogCategories::interface, marlowgate::LogCode("app.main_thread_stalled"),
        {{"ms", marlowgate::LogValue::count(milliseconds)}, {"ongoing", marlowgate::LogValue::flag(false)}});
  if (handler) handler(*stall);
}

void MainThreadWatch::lookNow() {
  double now = setup_.uptime();
  std::optional<int> line;
  double nextWait = 0;
  {
    std::lock_guard guard(lock_);
    // Returns without rearming; awake() schedules the next look.
    if (waiting_ || stopped_) return;
    double elapsed = now - lastBeat_;
    double due = ongoingDue(saidOngoing_);
    if (elapsed >= due) {
      line = watchMilliseconds(elapsed);
      // A look at 2 seconds writes a line and waits 8 more, until 10. One that comes late, at 45,
      // gets a negative wait, which is raised to 0.05 below, so the overdue lines follow in quick
      // succession.
      nextWait = ongoingDue(++saidOngoing_) - elapsed;
    } else {
      nextWait = due - elapsed;
    }
  }
  if (auto timer = lookTimer()) timer->schedule(std::max(0.05, nextWait));
  if (line) {
    setup_.log->error(LogCategories::interface, marlowgate::LogCode("app.main_thread_stalled"),
                      {{"ms", marlowgate::LogValue::count(*line)}, {"ongoing", marlowgate::LogValue::flag(true)}});
    setup_.log->flush();
    if (setup_.stillStalled) setup_.stillStalled(*line / 1000.0);
  }
}

std::optional<double> MainThreadWatch::stalledSeconds() const {
  double now = setup_.uptime();
  std::lock_guard guard(lock_);
  if (waiting_ || stopped_) return std::nullopt;
  return now - lastBeat_;
}

void MainThreadWatch::setOnStallEnded(std::function<void(double seconds)> handler) {
  std::lock_guard guard(lock_);
  stallEnded_ = std::move(handler);
}

int MainThreadWatch::stalls() const {
  std::lock_guard guard(lock_);
  return stallCount_;
}

int MainThreadWatch::longestMilliseconds() const {
  std::lock_guard guard(lock_);
  return longest_;
}

int MainThreadWatch::longestCPUMilliseconds() const {
  std::lock_guard guard(lock_);
  return longestCPU_;
}

// The number of stalls is kept; just the record of the longest starts again.
void MainThreadWatch::resetLongest() {
  std::lock_guard guard(lock_);
  longest_ = 0;
  longestCPU_ = 0;
}

}  // namespace tallowmere

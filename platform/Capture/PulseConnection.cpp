/*
 * Opens a PulseAudio context on its own threaded main loop and lets other threads wait on that
 * loop with a time limit. `open` builds the loop and the context, starts the thread, then waits
 * under `Lock` until the context is ready or has failed. Waiting follows one pattern: check a
 * condition, call `waitUntil`, check again; the state callback and the timer do no more than
 * signal the loop. When `open` gives up halfway, the destructor tears down what exists, which is
 * why it tests its members for null.
 */
#include "platform/Capture/PulseConnection.hpp"
#include "base/MonotonicSeconds.hpp"
#include "platform/Capture/ReadHold.hpp"

#include <pulse/pulseaudio.h>
#include <time.h>

namespace tallowmere::platform {
namespace {

void signalLoop(pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

// Ends a wait at its deadline, so that a wait for an answer that never comes ends too.
void wakeWaiter(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* loop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

}  // namespace

std::expected<std::unique_ptr<PulseConnection>, int> PulseConnection::open(const std::string& clientName,
                                                                           bool withReadHold) {
  std::unique_ptr<PulseConnection> connection(new PulseConnection());
  connection->loop_ = pa_threaded_mainloop_new();
  if (!connection->loop_) return std::unexpected(-1);
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection->loop_);
  if (withReadHold) connection->readHold_ = std::make_unique<ReadHold>(api);
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tallowmere");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "app.tallowmere");
  connection->context_ = pa_context_new_with_proplist(api, clientName.c_str(), properties);
  pa_proplist_free(properties);
  if (!connection->context_) return std::unexpected(-1);

  // Set before the thread starts, so no state change goes unsignalled. Up to that start nothing
  // else runs the loop, so no lock is needed.
  pa_context_set_state_callback(connection->context_, signalLoop, connection->loop_);
  if (pa_context_connect(connection->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return std::unexpected(pa_context_errno(connection->context_));
  if (pa_threaded_mainloop_start(connection->loop_) < 0) return std::unexpected(-1);

  // Declared after `connection`, so a failed return unlocks the loop before the destructor stops
  // it; stopping it with the lock held would deadlock.
  Lock lock(*connection);
  const double deadline = deadlineFromNow();
  for (;;) {
    const auto state = pa_context_get_state(connection->context_);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      const int error = pa_context_errno(connection->context_);
      return std::unexpected(error > 0 ? error : -1);
    }
    if (!connection->waitUntil(deadline)) return std::unexpected(PA_ERR_TIMEOUT);
  }
  return connection;
}

PulseConnection::~PulseConnection() {
  // Joins the thread, so the steps below need no lock. The caller must neither hold the lock nor
  // be on the loop thread.
  if (loop_) pa_threaded_mainloop_stop(loop_);
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_) pa_threaded_mainloop_free(loop_);
}

bool PulseConnection::isOnLoopThread() const { return pa_threaded_mainloop_in_thread(loop_) != 0; }

bool PulseConnection::isReady() const { return pa_context_get_state(context_) == PA_CONTEXT_READY; }

PulseConnection::Lock::Lock(const PulseConnection& connection) : loop_(connection.loop_) {
  pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock() { pa_threaded_mainloop_unlock(loop_); }

bool PulseConnection::waitUntil(double deadline) const {
  const double now = base::monotonicSeconds();
  if (now >= deadline) return false;
  // Armed for this wait only: a timer that woke the loop regularly would wake this thread ten
  // times a second for the whole recording.
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  struct timeval at {};
  // The cast drops the fraction, and the added 1 keeps the delay from being rounded short: 2.5
  // microseconds left become 2 + 1 = 3.
  pa_timeval_add(pa_gettimeofday(&at), pa_usec_t((deadline - now) * 1e6) + 1);
  pa_time_event* alarm = api->time_new(api, &at, wakeWaiter, loop_);
  pa_threaded_mainloop_wait(loop_);
  if (alarm) api->time_free(alarm);
  // True after any wake-up, the alarm's included; the next call finds the deadline passed and
  // answers false.
  return true;
}

double PulseConnection::deadlineFromNow() { return base::monotonicSeconds() + waitLimitSeconds; }

}  // namespace tallowmere::platform

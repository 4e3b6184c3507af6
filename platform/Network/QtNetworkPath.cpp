/*
 * Turns Qt's reachability reports into one offline flag that waiting threads sleep on. The
 * constructor seeds the flag and connects a handler, which rewrites the flag under the lock, wakes
 * the waiters and, once the network is fully online, calls the function given to `start`. The
 * handler holds the shared state itself, so a report still running during destruction finds it
 * alive.
 */
#include "platform/Network/QtNetworkPath.hpp"

#include <QNetworkInformation>
#include <QObject>

namespace tallowmere::platform {

struct QtNetworkPath::Connection {
  QMetaObject::Connection changes;
};

namespace {
bool qtNetworkPathIsOffline(QNetworkInformation::Reachability reachability) {
  return reachability == QNetworkInformation::Reachability::Disconnected;
}
}  // namespace

QtNetworkPath::QtNetworkPath() : state_(std::make_shared<State>()), connection_(std::make_unique<Connection>()) {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
  QNetworkInformation* information = QNetworkInformation::instance();
  if (!information) return;
  state_->offline = qtNetworkPathIsOffline(information->reachability());
  // Delivered on the thread that reports the change; the state is shared with waiting threads.
  connection_->changes = QObject::connect(
      information, &QNetworkInformation::reachabilityChanged, information,
      [state = state_](QNetworkInformation::Reachability reachability) {
        // Copied under the lock and called after it, since a callback that calls `start` or
        // `cancel` locks the same mutex.
        std::function<void()> usable;
        {
          std::lock_guard guard(state->lock);
          state->offline = qtNetworkPathIsOffline(reachability);
          // Stricter than the flag: a network that reaches only the local site ends a wait but
          // calls nobody.
          if (reachability == QNetworkInformation::Reachability::Online) usable = state->usable;
        }
        state->changed.notify_all();
        if (usable) usable();  // outside the lock
      },
      Qt::DirectConnection);
}

QtNetworkPath::~QtNetworkPath() { QObject::disconnect(connection_->changes); }

bool QtNetworkPath::waitUntilReachable(std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
  std::unique_lock held(state_->lock);
  // A deadline or stop while offline answers false, the predicate's last value.
  return state_->changed.wait_until(held, stop, deadline, [this] { return !state_->offline; });
}

void QtNetworkPath::start(std::function<void()> usable) {
  std::lock_guard guard(state_->lock);
  state_->usable = std::move(usable);
}

void QtNetworkPath::cancel() {
  std::lock_guard guard(state_->lock);
  state_->usable = nullptr;
}

}  // namespace tallowmere::platform

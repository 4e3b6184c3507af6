/*
 * Blocks the termination signals and takes them from a descriptor that a Qt notifier watches,
 * handing each to the callback. The mask and the descriptor are built from one set, so they can't
 * drift apart.
 */
#include "platform/App/TerminationSignals.hpp"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace tallowmere::platform {
namespace {

sigset_t terminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void TerminationSignals::blockInThisProcess() {
  const auto set = terminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void(int signal)> received) : received_(std::move(received)) {
  const auto set = terminationSet();
  fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { read(); });
}

TerminationSignals::~TerminationSignals() {
  // The notifier goes first, so Qt no longer watches the descriptor when it is closed.
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
}

void TerminationSignals::read() {
  signalfd_siginfo info;
  // Several signals may wait behind one wake-up, so this reads until the non-blocking descriptor
  // has none left.
  while (::read(fd_, &info, sizeof info) == ssize_t(sizeof info))
    if (received_) received_(int(info.ssi_signo));
}

}  // namespace tallowmere::platform

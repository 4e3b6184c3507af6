/*
 * Relays TCP with one accepting thread and one thread for each connection, all of which poll the
 * stop pipe beside their sockets. Each chunk read is put to `allowed`, which decides under the
 * mutex how much of it passes and whether the connection is cut or held there. The byte counts
 * belong to the relay and not to a connection, so a cut falls on whichever connection reaches it.
 * Tests set cuts and read counters from their own thread through the same mutex.
 */
#include "platform/ServiceDouble/tests/CuttingRelay.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tallowmere::testing {

namespace {

sockaddr_in relayLoopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

[[noreturn]] void relayCannot(const char* what) {
  std::perror(what);
  std::abort();
}

// Writes all of it; false once the other end is gone.
bool relayWriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    // Without MSG_NOSIGNAL a write to a closed connection would raise SIGPIPE and end the whole
    // test program; with it the call just fails.
    const auto written = ::send(fd, bytes, count, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // `send` may take fewer bytes than offered, so the loop goes on with the rest.
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// Closing with a zero linger sends a reset, as a connection lost on the way is seen.
void relayReset(int fd) {
  linger abrupt{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
  ::close(fd);
}

}  // namespace

CuttingRelay::CuttingRelay(int targetPort) : target_(targetPort) {
  if (::pipe(stopPipe_) != 0) relayCannot("relay pipe");
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) relayCannot("relay socket");
  // Port 0 lets the system pick a free port; `getsockname` below reads back which one it was.
  auto address = relayLoopback(0);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) relayCannot("relay bind");
  if (::listen(listener_, 64) != 0) relayCannot("relay listen");
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, since the thread uses the listener and the stop pipe at once.
  acceptor_ = std::thread([this] { accepting(); });
}

CuttingRelay::~CuttingRelay() {
  // The pipe's read end turns readable for good: every thread polling it ends.
  (void)!::write(stopPipe_[1], "x", 1);
  // The acceptor goes first: it is the one that adds to `connections_`, so the list can then be
  // walked without the mutex.
  acceptor_.join();
  for (auto& connection : connections_) connection.join();
  ::close(listener_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

std::string CuttingRelay::address() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

void CuttingRelay::cutAfter(Direction direction, std::vector<std::int64_t> bytes) {
  std::lock_guard guard(mutex_);
  cuts_ = Cuts{direction, std::move(bytes)};
  // `allowed` takes the front of `gaps` unchecked, so an empty list, as `heal` passes, must not
  // stay as a set of cuts.
  if (cuts_->gaps.empty()) cuts_.reset();
  made_ = 0;
}

void CuttingRelay::stallAfter(Direction direction, std::int64_t bytes) {
  std::lock_guard guard(mutex_);
  cuts_ = Cuts{direction, {bytes}, true};
  made_ = 0;
}

bool CuttingRelay::waitUntilStalled(int seconds) {
  std::unique_lock held(mutex_);
  // `stalled_` never goes down, so a connection held before this call, even one given up since,
  // satisfies the wait at once.
  return stalledChanged_.wait_for(held, std::chrono::seconds(seconds), [&] { return stalled_ > 0; });
}

int CuttingRelay::givenUp() const {
  std::lock_guard guard(mutex_);
  return givenUp_;
}

void CuttingRelay::hold(int client) {
  {
    std::lock_guard guard(mutex_);
    ++stalled_;
  }
  stalledChanged_.notify_all();
  // Nothing is read any more: the client's closing is seen as its end hung up, whatever it sent.
  while (true) {
    pollfd waits[2] = {{client, POLLRDHUP, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Ending because the relay stops is not counted as the client giving up.
    if (waits[1].revents != 0) return;
    if (waits[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) break;
  }
  std::lock_guard guard(mutex_);
  ++givenUp_;
}

int CuttingRelay::cuts() const {
  std::lock_guard guard(mutex_);
  return made_;
}

std::int64_t CuttingRelay::passed(Direction direction) const {
  std::lock_guard guard(mutex_);
  return passed_[static_cast<int>(direction)];
}

std::size_t CuttingRelay::allowed(Direction direction, std::size_t count, bool& cutHere, bool& stallHere) {
  std::lock_guard guard(mutex_);
  cutHere = false;
  stallHere = false;
  if (cuts_ && cuts_->direction == direction) {
    auto& left = cuts_->gaps.front();
    // With 10 left, a read of 15 passes 10 and cuts. A read of exactly 10 passes whole and leaves
    // 0, so the next read in this direction passes nothing and cuts.
    if (left < static_cast<std::int64_t>(count)) {
      count = static_cast<std::size_t>(left);
      (cuts_->stall ? stallHere : cutHere) = true;
      ++made_;
      // The bytes read past the cut are dropped uncounted, and the next gap starts with the next
      // read.
      cuts_->gaps.erase(cuts_->gaps.begin());
      if (cuts_->gaps.empty()) cuts_.reset();
    } else {
      left -= static_cast<std::int64_t>(count);
    }
  }
  passed_[static_cast<int>(direction)] += static_cast<std::int64_t>(count);
  return count;
}

void CuttingRelay::accepting() {
  while (true) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents != 0) return;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // The client may be gone between the poll and the accept; the relay goes back to waiting for
    // others.
    if (client < 0) continue;
    std::lock_guard guard(mutex_);
    connections_.emplace_back([this, client] { relaying(client); });
  }
}

void CuttingRelay::relaying(int client) {
  const int front = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  auto address = relayLoopback(target_);
  if (front < 0 || ::connect(front, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (front >= 0) ::close(front);
    ::close(client);
    return;
  }
  char buffer[65536];
  bool cut = false;
  bool stall = false;
  while (!cut && !stall) {
    pollfd waits[3] = {{client, POLLIN, 0}, {front, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(waits, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (waits[2].revents != 0) break;
    bool ended = false;
    // Once one side has ended, been cut or stalled, the other side's waiting bytes are no longer
    // read or passed.
    for (int side = 0; side < 2 && !ended && !cut && !stall; ++side) {
      if (waits[side].revents == 0) continue;
      const int from = side == 0 ? client : front;
      const int to = side == 0 ? front : client;
      const auto got = ::recv(from, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      // Zero is an orderly close and a negative count an error; either one ends both halves of the
      // connection.
      if (got <= 0) {
        ended = true;
        break;
      }
      const auto direction = side == 0 ? Direction::up : Direction::down;
      const auto passing = allowed(direction, static_cast<std::size_t>(got), cut, stall);
      // Also runs when a cut was just found, so the bytes before it are sent on first.
      if (!relayWriteAll(to, buffer, passing)) ended = true;
    }
    if (ended) break;
  }
  // Both sockets stay open while the client is held, so neither end sees a close; afterwards they
  // are closed in the ordinary way, without a reset.
  if (stall) hold(client);
  if (cut) {
    relayReset(client);
    relayReset(front);
  } else {
    ::close(client);
    ::close(front);
  }
}

}  // namespace tallowmere::testing

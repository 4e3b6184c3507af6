#include "service/tests/PostgresExchangeCounter.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace tallowmere::service::testing {

namespace {

constexpr int counterPort = 6543;

sockaddr_un counterAddress(const std::filesystem::path& folder, int port) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto path = (folder / (".s.PGSQL." + std::to_string(port))).string();
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// The client's side of one connection read as the protocol frames it: a first message of its
// length alone (the start-up), then messages of a type byte and a length that counts itself.
class ClientMessages {
 public:
  // Counts the messages these bytes end.
  void read(const char* bytes, std::size_t count, std::atomic<int>& exchanges, std::atomic<int>& statements,
            std::atomic<int>& parses) {
    for (std::size_t at = 0; at < count;) {
      if (left_ > 0) {
        const auto skipped = std::min(left_, count - at);
        left_ -= skipped;
        at += skipped;
        continue;
      }
      header_[heard_++] = static_cast<std::uint8_t>(bytes[at++]);
      const std::size_t headerSize = started_ ? 5 : 4;
      if (heard_ < headerSize) continue;
      const auto* length = header_.data() + (started_ ? 1 : 0);
      const std::uint32_t size = (std::uint32_t{length[0]} << 24) | (std::uint32_t{length[1]} << 16) |
                                 (std::uint32_t{length[2]} << 8) | std::uint32_t{length[3]};
      if (started_) {
        const char type = static_cast<char>(header_[0]);
        if (type == 'S' || type == 'Q') ++exchanges;
        if (type == 'E' || type == 'Q') ++statements;
        if (type == 'P' || type == 'Q') ++parses;
      }
      left_ = size - 4;
      heard_ = 0;
      started_ = true;
    }
  }

 private:
  std::array<std::uint8_t, 5> header_{};
  std::size_t heard_ = 0;
  std::size_t left_ = 0;
  bool started_ = false;
};

bool sendAll(int socket, const char* bytes, std::size_t count) {
  while (count > 0) {
    const auto sent = ::send(socket, bytes, count, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    count -= static_cast<std::size_t>(sent);
  }
  return true;
}

struct RelayedConnection {
  int client = -1;
  int server = -1;
  ClientMessages messages;
  ~RelayedConnection() {
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
  }
};

}  // namespace

PostgresExchangeCounter::PostgresExchangeCounter(const std::filesystem::path& folder,
                                                 const std::string& serverConnection) {
  std::istringstream words(serverConnection);
  std::string host;
  int port = 0;
  for (std::string word; words >> word;) {
    if (word.starts_with("host="))
      host = word.substr(5);
    else if (word.starts_with("port="))
      port = std::stoi(word.substr(5));
    else
      connection_ += " " + word;
  }
  upstream_ = std::filesystem::path(host) / (".s.PGSQL." + std::to_string(port));
  connection_ = "host=" + folder.string() + " port=" + std::to_string(counterPort) + connection_;
  listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const auto address = counterAddress(folder, counterPort);
  ::unlink(address.sun_path);
  if (::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening_, 16) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0)
    return;
  relaying_ = std::thread([this] { relay(); });
}

PostgresExchangeCounter::~PostgresExchangeCounter() {
  if (relaying_.joinable()) {
    (void)::write(stop_[1], "x", 1);
    relaying_.join();
  }
  for (const int end : {listening_, stop_[0], stop_[1]})
    if (end >= 0) ::close(end);
}

// Every connection on one thread: whichever side has bytes, they go to the other.
void PostgresExchangeCounter::relay() {
  std::vector<std::unique_ptr<RelayedConnection>> connections;
  for (;;) {
    std::vector<pollfd> waiting{{stop_[0], POLLIN, 0}, {listening_, POLLIN, 0}};
    for (const auto& connection : connections) {
      waiting.push_back({connection->client, POLLIN, 0});
      waiting.push_back({connection->server, POLLIN, 0});
    }
    if (::poll(waiting.data(), waiting.size(), -1) < 0) continue;
    if (waiting[0].revents) return;
    std::vector<RelayedConnection*> ended;
    for (std::size_t i = 0; i < connections.size(); ++i) {
      auto& connection = *connections[i];
      for (const bool fromClient : {true, false}) {
        const auto& side = waiting[2 + 2 * i + (fromClient ? 0 : 1)];
        if (!side.revents) continue;
        char buffer[65536];
        const auto count = ::recv(fromClient ? connection.client : connection.server, buffer, sizeof buffer, 0);
        if (count > 0 && fromClient) {
          connection.messages.read(buffer, static_cast<std::size_t>(count), exchanges_, statements_, parses_);
          bytesSent_ += static_cast<std::size_t>(count);
        }
        if (count <= 0 ||
            !sendAll(fromClient ? connection.server : connection.client, buffer, static_cast<std::size_t>(count))) {
          ended.push_back(&connection);
          break;
        }
      }
    }
    std::erase_if(connections,
                  [&](const auto& connection) { return std::ranges::find(ended, connection.get()) != ended.end(); });
    if (waiting[1].revents & POLLIN) {
      auto connection = std::make_unique<RelayedConnection>();
      connection->client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      connection->server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, upstream_.c_str(), sizeof address.sun_path - 1);
      if (connection->client >= 0 &&
          ::connect(connection->server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        connections.push_back(std::move(connection));
    }
  }
}

}  // namespace tallowmere::service::testing

/*
 * Relays bytes between clients on a Unix socket of its own and a PostgreSQL server's socket, and
 * reads them as protocol messages on the way to count them. The constructor rewrites the
 * connection string, listens and starts one thread; relay() then polls the listening socket, a
 * stop pipe and both sides of each connection. What is known of a connection belongs to that
 * thread alone, while the totals are atomics, as other threads read them. The destructor wakes the
 * thread through the pipe and joins it before it closes the descriptors.
 */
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
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::service::testing {

namespace {

// Only names the socket file, .s.PGSQL.6543, which libpq derives from the folder and the port; no
// TCP port is taken, so counters in different folders do not meet.
constexpr int counterPort = 6543;

// The zeroed structure and a copy one byte shorter than the array keep the path null-terminated.
sockaddr_un counterAddress(const std::filesystem::path& folder, int port) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto path = (folder / (".s.PGSQL." + std::to_string(port))).string();
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// One side of a connection read as the protocol frames it: on the client's, a first message of
// its length alone (the start-up), then on both messages of a type byte and a length that counts
// itself. Each message's type is told as it ends, with its body for the types `kept` names.
class ProtocolMessages {
 public:
  // The view of the kept types is not copied, so its text must outlive this object; the string
  // literals given below do.
  ProtocolMessages(bool startsUntyped, std::string_view kept) : started_(!startsUntyped), kept_(kept) {}

  // Bytes may arrive cut anywhere, even within a header, so the members carry the state from one
  // call to the next. `told` is called once for each message, as its last byte is read, and its
  // body is valid only during that call; it is empty for a type that is not kept.
  template <typename Told>
  void read(const char* bytes, std::size_t count, Told told) {
    for (std::size_t at = 0; at < count;) {
      if (left_ > 0) {
        const auto taken = std::min(left_, count - at);
        if (keeping_) body_.append(bytes + at, taken);
        left_ -= taken;
        at += taken;
        if (left_ == 0) told(type_, std::string_view(body_));
        continue;
      }
      // The header is gathered byte by byte, since its four or five bytes may be spread over
      // several reads.
      header_[heard_++] = static_cast<std::uint8_t>(bytes[at++]);
      const std::size_t headerSize = started_ ? 5 : 4;
      if (heard_ < headerSize) continue;
      const auto* length = header_.data() + (started_ ? 1 : 0);
      // The length is in network byte order, highest byte first.
      const std::uint32_t size = (std::uint32_t{length[0]} << 24) | (std::uint32_t{length[1]} << 16) |
                                 (std::uint32_t{length[2]} << 8) | std::uint32_t{length[3]};
      type_ = started_ ? static_cast<char>(header_[0]) : '\0';
      keeping_ = started_ && kept_.find(type_) != std::string_view::npos;
      body_.clear();
      // The length counts its own four bytes but not the type: a Bind with the length 12 has 8
      // bytes of body to come, and a Sync with the length 4 has none and is told at once.
      left_ = size - 4;
      heard_ = 0;
      // Only the client's first message lacks a type byte; from here on each header is five bytes
      // long.
      started_ = true;
      if (left_ == 0) told(type_, std::string_view());
    }
  }

 private:
  std::array<std::uint8_t, 5> header_{};
  // Bytes of the present header read so far.
  std::size_t heard_ = 0;
  // Bytes of the present message's body still to come; zero while a header is being read.
  std::size_t left_ = 0;
  bool started_;
  std::string_view kept_;
  char type_ = '\0';
  bool keeping_ = false;
  std::string body_;
};

// The text up to the first null of `bytes` from `at`, and `at` moved past it.
std::string_view protocolText(std::string_view bytes, std::size_t& at) {
  const auto end = std::min(bytes.find('\0', at), bytes.size());
  const auto text = bytes.substr(at, end - at);
  at = end + 1;
  return text;
}

// A send may take only part of the bytes, so it goes on until none are left. MSG_NOSIGNAL makes a
// closed peer a false here instead of a SIGPIPE that would end the test program.
bool sendAll(int socket, const char* bytes, std::size_t count) {
  while (count > 0) {
    const auto sent = ::send(socket, bytes, count, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    count -= static_cast<std::size_t>(sent);
  }
  return true;
}

// A connection's two sides, with the statements its client prepared (by name, the unnamed one
// too) and its transactions begun (a BEGIN bound) and ended (a COMMIT or ROLLBACK answered).
struct RelayedConnection {
  int client = -1;
  int server = -1;
  // The bodies kept are those of Parse and Bind from the client and of CommandComplete from the
  // server; the other types are told without theirs.
  ProtocolMessages fromClient{true, "PB"};
  ProtocolMessages fromServer{false, "C"};
  // The transparent comparison lets a name be looked up by its view, without a string made for
  // each Bind.
  std::map<std::string, std::string, std::less<>> prepared;
  int begun = 0;
  int ended = 0;
  ~RelayedConnection() {
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
  }
};

// Counts a message of the client's (`PostgresExchangeCounter`'s counts, in their order).
struct ClientCounts {
  std::atomic<int>& exchanges;
  std::atomic<int>& statements;
  std::atomic<int>& parses;
  std::atomic<int>& mostTransactionsOnTheirWay;
};

// A simple query adds to all three counts, as it is parsed, run and answered by itself. A prepared
// statement sent as Bind, Execute and Sync adds one exchange and one statement, but no parse.
void heardFromClient(RelayedConnection& connection, char type, std::string_view body, const ClientCounts& counts) {
  if (type == 'S' || type == 'Q') ++counts.exchanges;
  if (type == 'E' || type == 'Q') ++counts.statements;
  if (type == 'P' || type == 'Q') ++counts.parses;
  std::size_t at = 0;
  if (type == 'P') {
    // The name must be read before the text, as each call moves `at` on. A later Parse under the
    // same name, the empty one included, replaces the text.
    const auto name = protocolText(body, at);
    connection.prepared.insert_or_assign(std::string(name), std::string(protocolText(body, at)));
  }
  if (type != 'B') return;
  (void)protocolText(body, at);  // the portal
  // Just a bound statement whose text is exactly BEGIN starts a transaction here; one sent as a
  // simple query is not followed.
  const auto statement = connection.prepared.find(protocolText(body, at));
  if (statement == connection.prepared.end() || statement->second != "BEGIN") return;
  // Counted before the BEGIN goes on: an answer the client has read has been counted too.
  ++connection.begun;
  const int onTheirWay = connection.begun - connection.ended;
  // A failed exchange loads the present maximum into `most`, so the loop ends once that is no
  // lower. With three begun and one ended, two are on their way.
  for (int most = counts.mostTransactionsOnTheirWay.load(); onTheirWay > most;)
    if (counts.mostTransactionsOnTheirWay.compare_exchange_weak(most, onTheirWay)) break;
}

}  // namespace

PostgresExchangeCounter::PostgresExchangeCounter(const std::filesystem::path& folder,
                                                 const std::string& serverConnection) {
  std::istringstream words(serverConnection);
  std::string host;
  int port = 0;
  // Host and port are taken out and the other words passed on: host=/a port=5433 dbname=d with the
  // folder /f becomes host=/f port=6543 dbname=d.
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
  // A socket file left at this path would make bind fail, so it is removed first.
  const auto address = counterAddress(folder, counterPort);
  ::unlink(address.sun_path);
  // Without a thread the object can still be destroyed: the destructor joins only a thread that
  // was started and closes only descriptors that were opened.
  if (::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening_, 16) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0)
    return;
  // Started last, as relay() uses the sockets, the pipe and the upstream path at once.
  relaying_ = std::thread([this] { relay(); });
}

PostgresExchangeCounter::~PostgresExchangeCounter() {
  if (relaying_.joinable()) {
    (void)::write(stop_[1], "x", 1);
    // Joined before the descriptors are closed, so that the thread never polls one that is closed
    // or reused.
    relaying_.join();
  }
  for (const int end : {listening_, stop_[0], stop_[1]})
    if (end >= 0) ::close(end);
}

// Every connection on one thread: whichever side has bytes, they go to the other.
void PostgresExchangeCounter::relay() {
  // Held by pointer, so that a connection keeps its address while the vector grows or shrinks;
  // `ended` refers to connections by it.
  std::vector<std::unique_ptr<RelayedConnection>> connections;
  for (;;) {
    std::vector<pollfd> waiting{{stop_[0], POLLIN, 0}, {listening_, POLLIN, 0}};
    for (const auto& connection : connections) {
      waiting.push_back({connection->client, POLLIN, 0});
      waiting.push_back({connection->server, POLLIN, 0});
    }
    // A poll cut short by a signal is simply made again.
    if (::poll(waiting.data(), waiting.size(), -1) < 0) continue;
    // Returning destroys the connections, which closes both sockets of each.
    if (waiting[0].revents) return;
    std::vector<RelayedConnection*> ended;
    for (std::size_t i = 0; i < connections.size(); ++i) {
      auto& connection = *connections[i];
      for (const bool fromClient : {true, false}) {
        // The stop pipe and the listening socket come first, then two entries for each connection:
        // the one at index 3 has its client at 8 and its server at 9.
        const auto& side = waiting[2 + 2 * i + (fromClient ? 0 : 1)];
        // A hang-up or an error sets revents too; the recv below then returns zero or less, which
        // ends the connection.
        if (!side.revents) continue;
        char buffer[65536];
        const auto count = ::recv(fromClient ? connection.client : connection.server, buffer, sizeof buffer, 0);
        if (count > 0 && fromClient) {
          connection.fromClient.read(buffer, static_cast<std::size_t>(count), [&](char type, std::string_view body) {
            heardFromClient(connection, type, body, {exchanges_, statements_, parses_, mostTransactionsOnTheirWay_});
          });
          bytesSent_ += static_cast<std::size_t>(count);
        }
        if (count > 0 && !fromClient)
          connection.fromServer.read(buffer, static_cast<std::size_t>(count), [&](char type, std::string_view body) {
            std::size_t at = 0;
            // The tag of a COMMIT is that word alone, while other statements give tags such as
            // INSERT 0 1.
            const auto tag = protocolText(body, at);
            if (type == 'C' && (tag == "COMMIT" || tag == "ROLLBACK")) ++connection.ended;
          });
        if (count <= 0 ||
            !sendAll(fromClient ? connection.server : connection.client, buffer, static_cast<std::size_t>(count))) {
          // Either side's end closes both. The connection is only noted here, since erasing it now
          // would shift the indexes that `waiting` is read by.
          ended.push_back(&connection);
          break;
        }
      }
    }
    std::erase_if(connections,
                  [&](const auto& connection) { return std::ranges::find(ended, connection.get()) != ended.end(); });
    // New clients are taken after the loop above, as they have no entries in this round's
    // `waiting`.
    if (waiting[1].revents & POLLIN) {
      auto connection = std::make_unique<RelayedConnection>();
      connection->client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      connection->server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, upstream_.c_str(), sizeof address.sun_path - 1);
      // When the server cannot be reached, the pointer goes out of scope and closes the client's
      // socket, so the client sees its connection end.
      if (connection->client >= 0 &&
          ::connect(connection->server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        connections.push_back(std::move(connection));
    }
  }
}

}  // namespace tallowmere::service::testing

#include "service/tests/RawHttps.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>

namespace tallowmere::service::testing {

namespace {

// The answer once its head and the body its Content-Length names are in; none before.
std::optional<RawAnswer> rawHttpsComplete(const std::string& read) {
  const auto headEnd = read.find("\r\n\r\n");
  if (headEnd == std::string::npos || read.size() < 12) return std::nullopt;
  RawAnswer answer;
  answer.status = std::atoi(read.substr(9, 3).c_str());
  std::size_t length = 0;
  const auto head = read.substr(0, headEnd);
  for (const char* name : {"Content-Length: ", "content-length: "}) {
    if (const auto at = head.find(name); at != std::string::npos) length = std::stoul(head.substr(at + 16));
  }
  if (read.size() < headEnd + 4 + length) return std::nullopt;
  answer.body = read.substr(headEnd + 4, length);
  answer.head = head;
  return answer;
}

}  // namespace

std::optional<RawAnswer> rawHttps(int port, const std::string& request, std::size_t tail, const std::string& end) {
  const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval wait{30, 0};
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context.get()), SSL_free);
  std::optional<RawAnswer> answer;
  // A test of the server's reading, on loopback: the certificate is not what is tested here.
  if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      SSL_set_fd(tls.get(), connection) == 1 && SSL_connect(tls.get()) == 1 &&
      SSL_write(tls.get(), request.data(), static_cast<int>(request.size())) > 0) {
    std::string read;
    char buffer[16'384];
    const auto readSome = [&] {
      const int count = SSL_read(tls.get(), buffer, sizeof(buffer));
      if (count <= 0) return false;
      read.append(buffer, static_cast<std::size_t>(count));
      answer = rawHttpsComplete(read);
      return true;
    };
    // A server may answer before the filler is all sent and close: what it sent is read as soon as
    // it comes, before the next write meets the closed connection (and its reset drops the answer).
    const std::string filler(65'536, 'x');
    for (std::size_t sent = 0; sent < tail && !answer; sent += filler.size()) {
      pollfd waiting{connection, POLLIN, 0};
      if (::poll(&waiting, 1, 0) > 0 && (!readSome() || answer)) break;
      if (SSL_write(tls.get(), filler.data(), static_cast<int>(filler.size())) <= 0) break;  // the server closed
    }
    if (!answer && !end.empty()) SSL_write(tls.get(), end.data(), static_cast<int>(end.size()));
    while (!answer && readSome()) {
    }
  }
  ::close(connection);
  return answer;
}

}  // namespace tallowmere::service::testing

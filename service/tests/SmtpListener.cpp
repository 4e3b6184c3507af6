#include "service/tests/SmtpListener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <chrono>
#include <optional>

#include "base/Base64.hpp"
#include "service/Program/ServiceCertificate.hpp"

namespace tallowmere::service::testing {

struct SmtpListener::Tls {
  SSL_CTX* context = nullptr;
  ~Tls() {
    if (context) SSL_CTX_free(context);
  }
};

namespace {

// One connection's reading and writing, over TLS or not.
struct SmtpListenerLine {
  int socket;
  SSL* tls;
  std::string pending;

  bool write(const std::string& text) {
    if (tls) return SSL_write(tls, text.data(), static_cast<int>(text.size())) > 0;
    return ::send(socket, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  std::optional<std::string> read() {
    for (;;) {
      if (auto end = pending.find("\r\n"); end != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        return line;
      }
      pollfd waiting{socket, POLLIN, 0};
      if (!(tls && SSL_pending(tls) > 0) && ::poll(&waiting, 1, 30'000) <= 0) return std::nullopt;
      char buffer[4096];
      const int count =
          tls ? SSL_read(tls, buffer, sizeof buffer) : static_cast<int>(::recv(socket, buffer, sizeof buffer, 0));
      if (count <= 0) return std::nullopt;
      pending.append(buffer, static_cast<std::size_t>(count));
    }
  }
};

std::string smtpListenerAddressIn(const std::string& line) {
  const auto open = line.find('<');
  const auto close = line.find('>');
  return open == std::string::npos || close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

}  // namespace

SmtpListener::SmtpListener(const std::filesystem::path& folder, Security security)
    : security_(security), certificate_(folder / "smtp-certificate.pem"), tls_(std::make_unique<Tls>()) {
  if (security_ == Security::tls) {
    auto made = serviceCertificate(certificate_, folder / "smtp-key.pem", {"127.0.0.1", "localhost"});
    if (!made) throw std::runtime_error(made.error());
    tls_->context = SSL_CTX_new(TLS_server_method());
    BIO* certificate = BIO_new_mem_buf(made->certificatePEM.data(), static_cast<int>(made->certificatePEM.size()));
    BIO* key = BIO_new_mem_buf(made->keyPEM.data(), static_cast<int>(made->keyPEM.size()));
    X509* x509 = PEM_read_bio_X509(certificate, nullptr, nullptr, nullptr);
    EVP_PKEY* pkey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
    SSL_CTX_use_certificate(tls_->context, x509);
    SSL_CTX_use_PrivateKey(tls_->context, pkey);
    X509_free(x509);
    EVP_PKEY_free(pkey);
    BIO_free(certificate);
    BIO_free(key);
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0)
    throw std::runtime_error("the mail listener cannot listen");
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

SmtpListener::~SmtpListener() {
  {
    std::lock_guard held(lock_);
    stopping_ = true;
  }
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

std::string SmtpListener::address() const {
  return std::string(security_ == Security::tls ? "smtps" : "smtp") + "://127.0.0.1:" + std::to_string(port_);
}

void SmtpListener::serve() {
  for (;;) {
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) return;
    serveOne(socket);
    ::close(socket);
    std::lock_guard held(lock_);
    ++connectionsEnded_;
    ended_.notify_all();
    if (stopping_) return;
  }
}

void SmtpListener::serveOne(int socket) {
  SSL* tls = nullptr;
  if (security_ == Security::tls) {
    tls = SSL_new(tls_->context);
    SSL_set_fd(tls, socket);
    if (SSL_accept(tls) != 1) {
      SSL_free(tls);
      return;
    }
  }
  SmtpListenerLine line{socket, tls, {}};
  Mail mail;
  line.write("220 mail.test ESMTP\r\n");
  while (auto command = line.read()) {
    {
      std::lock_guard held(lock_);
      commands_.push_back(*command);
    }
    if (command->starts_with("EHLO")) {
      line.write("250-mail.test\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
    } else if (command->starts_with("AUTH PLAIN")) {
      // The credentials on the line itself, or on the next one after an empty challenge.
      std::string credentials = command->size() > 11 ? command->substr(11) : "";
      if (credentials.empty()) {
        line.write("334 \r\n");
        credentials = line.read().value_or("");
      }
      auto decoded = base::base64::decode(credentials);
      mail.signedInAs = decoded ? std::string(decoded->begin(), decoded->end()) : "";
      if (!mail.signedInAs.empty() && mail.signedInAs[0] == '\0') mail.signedInAs.erase(0, 1);
      line.write("235 2.7.0 Accepted\r\n");
    } else if (command->starts_with("MAIL FROM:")) {
      mail.from = smtpListenerAddressIn(*command);
      line.write("250 OK\r\n");
    } else if (command->starts_with("RCPT TO:")) {
      mail.to.push_back(smtpListenerAddressIn(*command));
      line.write("250 OK\r\n");
    } else if (*command == "DATA") {
      line.write("354 Go on\r\n");
      while (auto data = line.read()) {
        if (*data == ".") break;
        mail.data += (data->starts_with("..") ? data->substr(1) : *data) + "\r\n";
      }
      {
        std::lock_guard held(lock_);
        mails_.push_back(mail);
      }
      line.write("250 OK queued\r\n");
    } else if (*command == "QUIT") {
      line.write("221 Bye\r\n");
      break;
    } else {
      line.write("502 Not here\r\n");
    }
  }
  if (tls) {
    SSL_shutdown(tls);
    SSL_free(tls);
  }
}

std::vector<SmtpListener::Mail> SmtpListener::mailsAfter(std::size_t connections) {
  std::unique_lock held(lock_);
  ended_.wait_for(held, std::chrono::minutes(1), [&] { return connectionsEnded_ >= connections; });
  return mails_;
}

std::vector<std::string> SmtpListener::commands() const {
  std::lock_guard held(lock_);
  return commands_;
}

}  // namespace tallowmere::service::testing

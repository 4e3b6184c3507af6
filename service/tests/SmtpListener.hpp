#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tallowmere::service::testing {

// A mail server on loopback for the service's tests: SMTP over TLS from the start (a certificate
// of its own, written to `certificateFile()`), or plain SMTP that offers no STARTTLS. It takes
// AUTH PLAIN and keeps every message it is given, one connection after another.
class SmtpListener {
 public:
  enum class Security { tls, plainWithoutStartTLS };
  struct Mail {
    std::string signedInAs;  // "user\0password" of AUTH PLAIN, decoded; empty: no AUTH
    std::string from;        // MAIL FROM's address, without the angle brackets
    std::vector<std::string> to;
    std::string data;  // the message, its end-of-data line taken off
  };

  SmtpListener(const std::filesystem::path& folder, Security security);
  ~SmtpListener();
  SmtpListener(const SmtpListener&) = delete;
  SmtpListener& operator=(const SmtpListener&) = delete;

  // "smtps://127.0.0.1:<port>" or "smtp://127.0.0.1:<port>".
  std::string address() const;
  const std::filesystem::path& certificateFile() const { return certificate_; }
  // Waits (up to a minute) for `count` connections to end; the messages taken so far.
  std::vector<Mail> mailsAfter(std::size_t connections);
  // The lines the client sent, in order, over every connection.
  std::vector<std::string> commands() const;

 private:
  struct Tls;
  void serve();
  void serveOne(int socket);

  Security security_;
  std::filesystem::path certificate_;
  std::unique_ptr<Tls> tls_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex lock_;
  std::condition_variable ended_;
  std::size_t connectionsEnded_ = 0;
  std::vector<Mail> mails_;
  std::vector<std::string> commands_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tallowmere::service::testing

#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ServiceRules/RulesState.hpp"

namespace base {
class SerialQueue;
}

namespace tallowmere::service {

// The mail server one-time codes go out through, and who they come from.
struct CodeMailServer {
  // "smtps://host[:port]" (TLS from the start) or "smtp://host[:port]" (STARTTLS, which must be
  // offered: without it nothing is sent, the credentials least of all).
  std::string address;
  std::string from;  // the sender's address, "codes@example.org"
  std::string user;  // none when empty: the server takes mail without signing in
  std::string password;
  // Certificates to trust in place of the system's (a mail server of one's own).
  std::optional<std::filesystem::path> certificateAuthorities;
  std::chrono::seconds timeout{60};
};

// Mails each one-time code to the address it was made for, one message after another on a queue
// of its own ("app.tallowmere.service-mail"), so that no request waits on the mail server. libcurl's
// SMTP: TLS always, no trace (the session carries the password and the message the code). What
// could not be sent is told to `failed` with the reason, never the code or the password.
class CodeMailer {
 public:
  using Failed = std::function<void(const std::string& reason)>;

  CodeMailer(CodeMailServer server, Failed failed);
  ~CodeMailer();  // sends what is queued first
  CodeMailer(const CodeMailer&) = delete;
  CodeMailer& operator=(const CodeMailer&) = delete;

  void post(const RulesSentCode& sent);
  // Sends one message now, on the calling thread.
  std::expected<void, std::string> send(const RulesSentCode& sent) const;

  // The message for the code, its headers in the mail's own form (CR LF line ends); none when the
  // address could not stand in a header as it is.
  static std::optional<std::string> message(const std::string& from, const RulesSentCode& sent,
                                            std::chrono::system_clock::time_point date);

 private:
  CodeMailServer server_;
  Failed failed_;
  std::unique_ptr<base::SerialQueue> queue_;
};

}  // namespace tallowmere::service

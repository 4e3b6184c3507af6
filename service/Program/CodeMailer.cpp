/*
 * Builds a plain-text mail around a one-time code and sends it over SMTP with libcurl. `post` puts
 * a copy of the request on a serial queue, where `send` has `message` write the text and then runs
 * one blocking transfer on a curl handle of its own. Curl pulls the text through `codeMailerRead`
 * from memory that `send` keeps alive. A failure comes back from `send` as a string, which the
 * queued work hands to `failed_`.
 */
#include "service/Program/CodeMailer.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>

#include "base/SerialQueue.hpp"
#include "base/Text.hpp"
#include "base/UUID.hpp"

namespace tallowmere::service {

namespace {

struct CodeMailerReading {
  std::string_view rest;
};

// Curl calls this until it returns 0, which ends the message. With 1000 bytes left and room for
// 600, the calls give 600, 400 and then 0.
std::size_t codeMailerRead(char* out, std::size_t size, std::size_t count, void* context) {
  auto& reading = *static_cast<CodeMailerReading*>(context);
  const std::size_t bytes = std::min(size * count, reading.rest.size());
  std::memcpy(out, reading.rest.data(), bytes);
  reading.rest.remove_prefix(bytes);
  return bytes;
}

// An address that can stand in a header line and an SMTP command as it is: one "@", no white
// space, no control character and nothing that would end or open a part of the line.
bool codeMailerPlainAddress(std::string_view address) {
  const bool plain = base::isVisibleASCII(address) && address.find_first_of("<>,;:\"()[]\\") == std::string_view::npos;
  // `message` cuts the domain after the "@", so there must be exactly one, with text on both
  // sides: "a@b@c", "@b" and "a@" are all refused.
  return plain && std::count(address.begin(), address.end(), '@') == 1 && !address.starts_with("@") &&
         !address.ends_with("@");
}

// Any purpose but the two named gets the sign-in wording.
std::string codeMailerWhatFor(const std::string& purpose) {
  if (purpose == "sign_up") return "finish signing up";
  if (purpose == "password_reset") return "reset your password";
  return "approve signing in on another computer";
}

std::string codeMailerDate(std::chrono::system_clock::time_point date) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  // The text takes 31 characters, as in "Thu, 01 Jan 1970 00:00:00 +0000"; the fixed offset holds
  // because `gmtime_r` gives UTC.
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  return text;
}

struct CodeMailerHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CodeMailerListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

CodeMailer::CodeMailer(CodeMailServer server, Failed failed)
    : server_(std::move(server)),
      failed_(std::move(failed)),
      queue_(std::make_unique<base::SerialQueue>("app.tallowmere.service-mail")) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The queued work holds a bare `this`, so the queue must end while `server_` and `failed_` still
// exist.
CodeMailer::~CodeMailer() { queue_.reset(); }

void CodeMailer::post(const RulesSentCode& sent) {
  // `sent` is copied because the caller's object may be gone when the work runs. An empty
  // `failed_` is skipped, since calling it would throw.
  queue_->async([this, sent] {
    if (auto sentOut = send(sent); !sentOut && failed_) failed_(sentOut.error());
  });
}

std::optional<std::string> CodeMailer::message(const std::string& from, const RulesSentCode& sent,
                                               std::chrono::system_clock::time_point date) {
  if (!codeMailerPlainAddress(from) || !codeMailerPlainAddress(sent.email)) return std::nullopt;
  // Digits alone keep the code from bringing line breaks or non-ASCII characters into a body
  // declared as 7bit.
  if (!std::all_of(sent.code.begin(), sent.code.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const std::string domain = from.substr(from.find('@') + 1);
  return "From: " + from + "\r\n" + "To: " + sent.email + "\r\n" + "Subject: Your Tallowmere code\r\n" +
         "Date: " + codeMailerDate(date) + "\r\n" + "Message-ID: <" + base::UUID::random().text() + "@" + domain +
         ">\r\n" + "MIME-Version: 1.0\r\n" + "Content-Type: text/plain; charset=utf-8\r\n" +
         "Content-Transfer-Encoding: 7bit\r\n" + "\r\n" + "Your one-time code is " + sent.code + ".\r\n" + "\r\n" +
         "Enter it in Tallowmere to " + codeMailerWhatFor(sent.purpose) + ". If you did not ask for a code,\r\n" +
         "you can leave this message be: nothing happens without it.\r\n";
}

std::expected<void, std::string> CodeMailer::send(const RulesSentCode& sent) const {
  const auto text = message(server_.from, sent, std::chrono::system_clock::now());
  if (!text) return std::unexpected("an address that cannot stand in a message");
  std::unique_ptr<CURL, CodeMailerHandleDeleter> handle(curl_easy_init());
  if (!handle) return std::unexpected("no mail handle");
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, server_.address.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // TLS for the whole session, STARTTLS included: a server that does not offer it gets nothing.
  curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(server_.timeout.count()));
  // Connecting gets at most 30 seconds of the whole limit: a timeout of 60 gives 30, one of 10
  // gives 10.
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::min<long>(30, server_.timeout.count())));
  if (server_.certificateAuthorities) curl_easy_setopt(h, CURLOPT_CAINFO, server_.certificateAuthorities->c_str());
  if (!server_.user.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, server_.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, server_.password.c_str());
  }
  const std::string from = "<" + server_.from + ">";
  const std::string to = "<" + sent.email + ">";
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
  std::unique_ptr<curl_slist, CodeMailerListDeleter> recipients(curl_slist_append(nullptr, to.c_str()));
  // Curl copies the strings set above but not this list, so `recipients` must live until the
  // transfer ends.
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
  CodeMailerReading reading{*text};
  curl_easy_setopt(h, CURLOPT_READFUNCTION, codeMailerRead);
  curl_easy_setopt(h, CURLOPT_READDATA, &reading);
  // Makes curl send a mail from the read callback; without it, curl would issue an SMTP command
  // instead.
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  const CURLcode result = curl_easy_perform(h);
  if (result != CURLE_OK) return std::unexpected(std::string("the mail server: ") + curl_easy_strerror(result));
  return {};
}

}  // namespace tallowmere::service

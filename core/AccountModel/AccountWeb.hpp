#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/AccountModel/WebHandover.hpp"

namespace tallowmere {

class AccountModel;
class AccountPartHost;

// The web application, the account model's part for opening it (`account.web()`): the account key
// sealed under a one-time key is left with the service for a short code, and the web application
// opens signed in at an address whose fragment joins the two halves; the desktop's opener is the
// model's `openURL`. Main thread, like the model; the hand-over runs on the account's queue.
class AccountWeb {
 public:
  template <typename T>
  using Answer = std::function<void(T)>;

  // The last web opening, for the diagnostics file.
  struct WebOpening {
    std::string word;  // "opened", "handover.refused", "handover.unreachable"
    std::chrono::system_clock::time_point at;
    bool operator==(const WebOpening&) const = default;
  };

  AccountWeb(AccountModel& model, AccountPartHost& host);
  AccountWeb(const AccountWeb&) = delete;
  AccountWeb& operator=(const AccountWeb&) = delete;

  bool canOpenWeb() const;
  void openWeb(std::optional<base::UUID> record, WebOpenSource from, Answer<WebOpenOutcome> answer);
  const std::optional<WebOpening>& lastWebOpen() const { return lastWebOpen_; }

  // The web application's base address (`WebAddress::configured`).
  std::optional<std::string> webBaseURL;
  // The service client's hand-over unless replaced.
  std::shared_ptr<WebHandoverCall> webHandover;

 private:
  AccountModel& model_;
  AccountPartHost& host_;
  std::optional<WebOpening> lastWebOpen_;
};

}  // namespace tallowmere

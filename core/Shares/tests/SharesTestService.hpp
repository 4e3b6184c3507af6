#pragma once

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Service/ServiceClient.hpp"
#include "core/Service/ServiceKeys.hpp"
#include "core/Service/ServiceSharing.hpp"

namespace tallowmere::sharestest {

// A service that answers the few calls the loop's own steps make, from answers the test sets,
// and notes each call. Everything else is the client's default (no such service).
class SharesTestService final : public ServiceClient, public AccountService, public ShareService {
 public:
  AccountService& account() override { return *this; }
  ShareService& shares() override { return *this; }

  ServiceResult<AccountTerms> termsAnswer = AccountTerms{};
  ServiceResult<ServiceKeys> keysAnswer = std::unexpected(ServiceError(ServiceUnreachable{}));

  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }

  ServiceResult<AccountTerms> accountTerms(const std::string&) override {
    note("accountTerms");
    std::lock_guard guard(mutex_);
    return termsAnswer;
  }
  ServiceResult<ServiceKeys> keys(const std::string&) override {
    note("keys");
    std::lock_guard guard(mutex_);
    return keysAnswer;
  }

  // No partners file and no agreement yet: the mirror of agreements has nothing to do.
  ServiceResult<PartnersRow> partners(const std::string&) override {
    note("partners");
    return PartnersRow{};
  }
  ServiceResult<std::vector<SharingAgreement>> sharing(const std::string&) override {
    note("sharing");
    return std::vector<SharingAgreement>{};
  }

  void setTerms(ServiceResult<AccountTerms> answer) {
    std::lock_guard guard(mutex_);
    termsAnswer = std::move(answer);
  }
  std::vector<std::string> calls() const {
    std::lock_guard guard(mutex_);
    return calls_;
  }
  std::size_t count(const std::string& call) const {
    std::lock_guard guard(mutex_);
    return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), call));
  }

 private:
  void note(const std::string& call) {
    std::lock_guard guard(mutex_);
    calls_.push_back(call);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace tallowmere::sharestest

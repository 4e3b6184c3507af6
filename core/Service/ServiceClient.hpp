#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/Bytes.hpp"
#include "core/Service/ServiceError.hpp"

namespace tallowmere {

class TranscriptionTransport;

// The signed-in account's transcription allowance for this month.
struct TranscriptionAllowanceAnswer {
  std::int64_t usedSeconds = 0;
  std::int64_t capSeconds = 0;
  std::chrono::system_clock::time_point monthEndsAt;

  // The first moment of the calendar month after the one holding `date`, in UTC.
  static std::chrono::system_clock::time_point monthEnd(std::chrono::system_clock::time_point date) {
    using namespace std::chrono;
    year_month_day day{floor<days>(date)};
    auto next = year_month{day.year(), day.month()} + months{1};
    return sys_days{next / 1};
  }

  bool operator==(const TranscriptionAllowanceAnswer&) const = default;
};

// The answers of the remote-configuration call.
struct ConfigurationEnvelope {
  base::Bytes body;
  bool operator==(const ConfigurationEnvelope&) const = default;
};
struct ConfigurationNotModified {
  bool operator==(const ConfigurationNotModified&) const = default;
};
struct ConfigurationNotPublished {
  bool operator==(const ConfigurationNotPublished&) const = default;
};
using ConfigurationAnswer = std::variant<ConfigurationEnvelope, ConfigurationNotModified, ConfigurationNotPublished>;

template <typename T>
using ServiceResult = std::expected<T, ServiceError>;

// The maker's web service. Every call blocks until it is answered; run it off the main thread.
// The operations the other areas add join this interface as they are built.
class ServiceClient {
 public:
  virtual ~ServiceClient() = default;

  // The service's own transport for transcription requests; only the in-memory double has one.
  virtual std::shared_ptr<TranscriptionTransport> transcriptionTransport() const { return nullptr; }
  // The address of the maker's transcription route; none without a configured service.
  virtual std::optional<std::string> transcriptionBaseURL() const = 0;
  [[nodiscard]] virtual ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(
      const std::string& accessToken) = 0;
  [[nodiscard]] virtual ServiceResult<ConfigurationAnswer> configuration(
      const std::optional<std::string>& entityTag) = 0;
};

// The client when no service address is configured: every call fails as unreachable.
class NoService final : public ServiceClient {
 public:
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
  [[nodiscard]] ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  [[nodiscard]] ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
};

}  // namespace tallowmere

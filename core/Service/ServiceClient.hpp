#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Service/AccountService.hpp"
#include "core/Service/ApprovalService.hpp"
#include "core/Service/IntakeService.hpp"
#include "core/Service/ObjectService.hpp"
#include "core/Service/RecordingService.hpp"
#include "core/Service/ReportService.hpp"
#include "core/Service/ServiceReports.hpp"
#include "core/Service/ServiceResult.hpp"
#include "core/Service/ShareService.hpp"

namespace tallowmere {

class ServiceClockWatch;
class TranscriptionTransport;

// The maker's web service: the one way every networked part of the program reaches it. A caller
// holds this and reaches the calls by concern through its parts (`service.account().signIn(…)`).
// Every call blocks its caller until answered (run it off the main thread), keeps no state, never
// retries and never refreshes a token; any number may be in flight at once.
//
// A part an implementation does not carry answers every call `ServiceUnreachable` at once, as a
// program without a service does; so does a call it leaves out of a part it carries.
class ServiceClient {
 public:
  virtual ~ServiceClient() = default;

  // The calls by concern. Each part lives as long as the client.
  virtual AccountService& account();
  virtual ApprovalService& approvals();
  virtual ObjectService& objects();
  virtual RecordingService& recordings();
  virtual ShareService& shares();
  virtual ReportService& reports();
  virtual IntakeService& intake();

  // The remote configuration.
  [[nodiscard]] virtual ServiceResult<ConfigurationAnswer> configuration(
      const std::optional<std::string>& entityTag) = 0;

  // Transcription through the service.
  [[nodiscard]] virtual ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(
      const std::string& accessToken) = 0;
  // The address the transcription route is built on; none without a configured service.
  virtual std::optional<std::string> transcriptionBaseURL() const = 0;
  // The service's own transport for transcription requests; only the in-memory double has one.
  virtual std::shared_ptr<TranscriptionTransport> transcriptionTransport() const { return nullptr; }
  // What the service's answers said of this computer's clock; none for a client that reads no
  // answers' headers (no service, the double in memory).
  virtual std::shared_ptr<const ServiceClockWatch> clockWatch() const { return nullptr; }
};

// The client of a program without a configured service: every call fails as unreachable at once,
// and nothing is ever sent.
class NoService final : public ServiceClient {
 public:
  [[nodiscard]] ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override;
  [[nodiscard]] ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override;
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
};

}  // namespace tallowmere

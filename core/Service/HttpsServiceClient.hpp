#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Service/HttpsAccountCalls.hpp"
#include "core/Service/HttpsApprovalCalls.hpp"
#include "core/Service/HttpsIntakeCalls.hpp"
#include "core/Service/HttpsObjectCalls.hpp"
#include "core/Service/HttpsRecordingCalls.hpp"
#include "core/Service/HttpsReportCalls.hpp"
#include "core/Service/HttpsRequests.hpp"
#include "core/Service/HttpsShareCalls.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Service/ServiceTransport.hpp"

namespace tallowmere {

// The maker's service over HTTPS. Each operation is one request through the transport: the path
// under the service's address, the client header, a bearer token only when the call has one, a
// JSON body with its content type only when the call has one, and no other header of ours. Signed
// storage addresses get no header of ours at all. Keeps no state; any number of calls at once.
// Nothing is logged here: bodies carry sign-in secrets. Its parts share its one request step.
class HttpsServiceClient final : public ServiceClient {
 public:
  // The client header reads "linux/<version>/<build>". `transcription`: the transport of the
  // transcription route at this client's address, where it must trust what this client's own
  // transport trusts (a double's certificate); none: the program's usual transport carries it.
  HttpsServiceClient(ServiceEnvironment environment, const std::string& appVersion, const std::string& build,
                     std::shared_ptr<ServiceTransport> transport,
                     std::shared_ptr<TranscriptionTransport> transcription = nullptr,
                     std::shared_ptr<ServiceClockWatch> clock = nullptr);

  const ServiceEnvironment& environment() const { return https_.environment(); }
  const std::string& clientName() const { return https_.clientName(); }

  HttpsAccountCalls& account() override { return account_; }
  HttpsApprovalCalls& approvals() override { return approvals_; }
  HttpsObjectCalls& objects() override { return objects_; }
  HttpsRecordingCalls& recordings() override { return recordings_; }
  HttpsShareCalls& shares() override { return shares_; }
  HttpsReportCalls& reports() override { return reports_; }
  HttpsIntakeCalls& intake() override { return intake_; }

  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>& entityTag) override;
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string& accessToken) override;
  std::optional<std::string> transcriptionBaseURL() const override { return https_.environment().baseURL; }
  std::shared_ptr<TranscriptionTransport> transcriptionTransport() const override { return transcription_; }
  std::shared_ptr<const ServiceClockWatch> clockWatch() const override { return https_.clock(); }

 private:
  HttpsRequests https_;
  std::shared_ptr<TranscriptionTransport> transcription_;
  HttpsAccountCalls account_;
  HttpsApprovalCalls approvals_;
  HttpsObjectCalls objects_;
  HttpsRecordingCalls recordings_;
  HttpsShareCalls shares_;
  HttpsReportCalls reports_;
  HttpsIntakeCalls intake_;
};

}  // namespace tallowmere

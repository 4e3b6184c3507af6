/*
 * Supplies the answers of a client that carries no calls: shared default parts for ServiceClient,
 * and failing calls for NoService. An implementation overrides the accessors of the parts it
 * carries.
 */
#include "core/Service/ServiceClient.hpp"

namespace tallowmere {

namespace {

// The part of a client that carries none of its calls: stateless, so one serves every client.
template <typename Part>
Part& partWithoutCalls() {
  // One instance for each Part type, made on first use, which C++ guards between threads. Being
  // static, it outlives the client that handed it out, and sharing it is sound while the default
  // parts hold no state.
  static Part none;
  return none;
}

}  // namespace

AccountService& ServiceClient::account() { return partWithoutCalls<AccountService>(); }
ApprovalService& ServiceClient::approvals() { return partWithoutCalls<ApprovalService>(); }
ObjectService& ServiceClient::objects() { return partWithoutCalls<ObjectService>(); }
RecordingService& ServiceClient::recordings() { return partWithoutCalls<RecordingService>(); }
ShareService& ServiceClient::shares() { return partWithoutCalls<ShareService>(); }
ReportService& ServiceClient::reports() { return partWithoutCalls<ReportService>(); }
IntakeService& ServiceClient::intake() { return partWithoutCalls<IntakeService>(); }

ServiceResult<ConfigurationAnswer> NoService::configuration(const std::optional<std::string>&) {
  return serviceUnreachable();
}
ServiceResult<TranscriptionAllowanceAnswer> NoService::transcriptionAllowance(const std::string&) {
  return serviceUnreachable();
}

}  // namespace tallowmere

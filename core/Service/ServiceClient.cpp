#include "core/Service/ServiceClient.hpp"

namespace tallowmere {

// The parts of a client that carries none of their calls: stateless, so one of each serves every
// client.
AccountService& ServiceClient::account() {
  static AccountService none;
  return none;
}
ApprovalService& ServiceClient::approvals() {
  static ApprovalService none;
  return none;
}
ObjectService& ServiceClient::objects() {
  static ObjectService none;
  return none;
}
RecordingService& ServiceClient::recordings() {
  static RecordingService none;
  return none;
}
ShareService& ServiceClient::shares() {
  static ShareService none;
  return none;
}
ReportService& ServiceClient::reports() {
  static ReportService none;
  return none;
}
IntakeService& ServiceClient::intake() {
  static IntakeService none;
  return none;
}

ServiceResult<ConfigurationAnswer> NoService::configuration(const std::optional<std::string>&) {
  return serviceUnreachable();
}
ServiceResult<TranscriptionAllowanceAnswer> NoService::transcriptionAllowance(const std::string&) {
  return serviceUnreachable();
}

}  // namespace tallowmere

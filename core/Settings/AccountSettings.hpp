#pragma once

#include <cstdint>
#include <optional>

#include "core/Settings/OwnService.hpp"
#include "core/Settings/RecordingsSyncAnswer.hpp"
#include "core/Settings/SettingsGroup.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// What the account remembers on this computer: sync, the answer about recordings, approvals
// given and received, the reports notified so far, and the service the person chose.
class AccountSettings : public SettingsGroup {
 public:
  using SettingsGroup::SettingsGroup;

  bool syncOn() const { return values_.flag(SettingsKey::syncOn, false); }
  void setSyncOn(bool value) { values_.setFlag(SettingsKey::syncOn, value); }
  RecordingsSyncAnswer recordingsSyncAnswer() const;
  void setRecordingsSyncAnswer(RecordingsSyncAnswer value);
  // Never negative: a stored value below 1 reads 0, a negative value is written as 0.
  std::int64_t approvalsGiven() const { return values_.count(SettingsKey::approvalsGiven); }
  void setApprovalsGiven(std::int64_t value) { values_.setCount(SettingsKey::approvalsGiven, value); }
  std::int64_t approvalsReceived() const { return values_.count(SettingsKey::approvalsReceived); }
  void setApprovalsReceived(std::int64_t value) { values_.setCount(SettingsKey::approvalsReceived, value); }
  std::optional<marlowgate::Timestamp> reportsNotifiedThrough() const {
    return values_.moment(SettingsKey::reportsNotifiedThrough);
  }
  void setReportsNotifiedThrough(const std::optional<marlowgate::Timestamp>& value) {
    values_.setMoment(SettingsKey::reportsNotifiedThrough, value);
  }
  // None: the build's own service. A stored value whose address is not https with a host, or
  // whose fingerprint is not in the stored form, reads as none.
  std::optional<OwnService> ownService() const;
  void setOwnService(const std::optional<OwnService>& value);
};

}  // namespace tallowmere

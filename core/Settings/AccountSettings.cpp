/*
 * Reads and writes the account settings that need more than a one-line accessor: the recordings
 * answer as enum text and the chosen service as a small JSON object. Reading the service checks
 * the stored value again, and one bad part makes the whole value read as none. Writing does no
 * checks of its own, so a malformed value is dropped at the next read.
 */
#include "core/Settings/AccountSettings.hpp"

#include "core/Service/ServiceAddressInput.hpp"

namespace tallowmere {

RecordingsSyncAnswer AccountSettings::recordingsSyncAnswer() const {
  return values_.choice<RecordingsSyncAnswer>(SettingsKey::recordingsSyncAnswer)
      .value_or(RecordingsSyncAnswer::notAsked);
}

void AccountSettings::setRecordingsSyncAnswer(RecordingsSyncAnswer value) {
  values_.setText(SettingsKey::recordingsSyncAnswer, std::string(base::toText(value)));
}

std::optional<OwnService> AccountSettings::ownService() const {
  const auto value = values_.json(SettingsKey::ownService);
  const auto* address = value ? value->member("address") : nullptr;
  if (!address || !address->string()) return std::nullopt;
  // Read as a typed address would be: only what the program would have stored is taken.
  auto read = readServiceAddress(*address->string());
  // An address that reading would alter in any way is refused, not quietly corrected.
  if (!read || *read != *address->string()) return std::nullopt;
  OwnService own{*read, std::nullopt};
  if (const auto* pin = value->member("certificateSHA256"); pin && !pin->isNull()) {
    // A malformed fingerprint drops the service as a whole. Returning the address alone would lose
    // the demand for that one certificate. A JSON null, by contrast, counts as no fingerprint.
    if (!pin->string() || !OwnService::isFingerprint(*pin->string())) return std::nullopt;
    own.certificateSHA256 = *pin->string();
  }
  return own;
}

void AccountSettings::setOwnService(const std::optional<OwnService>& value) {
  if (!value) return values_.setBytes(SettingsKey::ownService, std::nullopt);
  marlowgate::JSONObject stored{{"address", value->address}};
  if (value->certificateSHA256) stored.emplace("certificateSHA256", *value->certificateSHA256);
  values_.setJSON(SettingsKey::ownService, stored);
}

}  // namespace tallowmere

#include "core/Settings/AccountSettings.hpp"

namespace tallowmere {

RecordingsSyncAnswer AccountSettings::recordingsSyncAnswer() const {
  return values_.choice<RecordingsSyncAnswer>(SettingsKey::recordingsSyncAnswer)
      .value_or(RecordingsSyncAnswer::notAsked);
}

void AccountSettings::setRecordingsSyncAnswer(RecordingsSyncAnswer value) {
  values_.setText(SettingsKey::recordingsSyncAnswer, std::string(base::toText(value)));
}

}  // namespace tallowmere

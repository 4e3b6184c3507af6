/*
 * Stores the transcription choices as texts and turns them back into enum cases. Setters write the
 * case's text, and getters accept a text only if it names a case. Two getters pass absence on to
 * the caller, while the name and the key state replace it with a default.
 */
#include "core/Settings/TranscriptionSettings.hpp"

namespace tallowmere {

std::optional<TranscriptionEngine> TranscriptionSettings::engine() const {
  return values_.choice<TranscriptionEngine>(SettingsKey::engine);
}

void TranscriptionSettings::setEngine(std::optional<TranscriptionEngine> value) {
  // Both branches must have the type optional string, hence the explicit wrapping. An empty choice
  // becomes an absent text, which removes the key.
  values_.setText(SettingsKey::engine, value ? std::optional(std::string(base::toText(*value))) : std::nullopt);
}

std::string TranscriptionSettings::userName() const { return values_.text(SettingsKey::userName).value_or(""); }

void TranscriptionSettings::setUserName(const std::string& value) { values_.setText(SettingsKey::userName, value); }

OpenAIKeyState TranscriptionSettings::openAIKeyState() const {
  // An unknown text such as "good" reads as none, exactly like a missing key.
  return values_.choice<OpenAIKeyState>(SettingsKey::openAIKeyState).value_or(OpenAIKeyState::none);
}

void TranscriptionSettings::setOpenAIKeyState(OpenAIKeyState value) {
  values_.setText(SettingsKey::openAIKeyState, std::string(base::toText(value)));
}

std::optional<TranscriptionTransportChoice> TranscriptionSettings::transcriptionTransport() const {
  // No default is applied, so the caller can tell that no route was chosen.
  return values_.choice<TranscriptionTransportChoice>(SettingsKey::transcriptionTransport);
}

void TranscriptionSettings::setTranscriptionTransport(std::optional<TranscriptionTransportChoice> value) {
  values_.setText(SettingsKey::transcriptionTransport,
                  value ? std::optional(std::string(base::toText(*value))) : std::nullopt);
}

}  // namespace tallowmere

#pragma once

#include <optional>
#include <string>

#include "core/Settings/OpenAIKeyState.hpp"
#include "core/Settings/SettingsGroup.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Settings/TranscriptionTransportChoice.hpp"

namespace tallowmere {

// The choices of transcription: the engine, the route to the outside service and its key's
// state, and the person's own name for their voice.
class TranscriptionSettings : public SettingsGroup {
 public:
  using SettingsGroup::SettingsGroup;

  std::optional<TranscriptionEngine> engine() const;
  void setEngine(std::optional<TranscriptionEngine> value);
  std::string userName() const;
  void setUserName(const std::string& value);
  OpenAIKeyState openAIKeyState() const;
  void setOpenAIKeyState(OpenAIKeyState value);
  std::optional<TranscriptionTransportChoice> transcriptionTransport() const;
  void setTranscriptionTransport(std::optional<TranscriptionTransportChoice> value);
};

}  // namespace tallowmere

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/Settings/OpenAIKeyState.hpp"
#include "core/Settings/SettingValues.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Settings/TranscriptionTransportChoice.hpp"

namespace tallowmere {

// The choices of transcription: the engine, the route to the outside service and its key's
// state, and the person's own name for their voice.
// A view of the settings' store: copies share it, and nothing is cached.
class TranscriptionSettings {
 public:
  explicit TranscriptionSettings(std::shared_ptr<KeyValueStore> store) : values_(std::move(store)) {}

  std::optional<TranscriptionEngine> engine() const;
  void setEngine(std::optional<TranscriptionEngine> value);
  std::string userName() const;
  void setUserName(const std::string& value);
  OpenAIKeyState openAIKeyState() const;
  void setOpenAIKeyState(OpenAIKeyState value);
  std::optional<TranscriptionTransportChoice> transcriptionTransport() const;
  void setTranscriptionTransport(std::optional<TranscriptionTransportChoice> value);

 private:
  SettingValues values_;
};

}  // namespace tallowmere

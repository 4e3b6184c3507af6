#pragma once

#include "core/Transcription/OpenAIModelsWatch.hpp"

namespace tallowmere {

// What tests read of the models' watch that the program never asks for; the watch names this class
// its friend, so that its public face is what the program uses.
class OpenAIModelsWatchProbe {
 public:
  explicit OpenAIModelsWatchProbe(const OpenAIModelsWatch& watch) : watch_(watch) {}
  // False when the platform could not watch the folder (the document is then read at launch only).
  bool watching() const { return watch_.watching_; }

 private:
  const OpenAIModelsWatch& watch_;
};

inline OpenAIModelsWatchProbe probeOf(const OpenAIModelsWatch& watch) { return OpenAIModelsWatchProbe(watch); }

}  // namespace tallowmere

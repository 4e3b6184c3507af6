#pragma once

#include <cstdint>
#include <string>

namespace tallowmere {

// The models document that tells the transcriber which model, address and part lengths to use.
struct OpenAIModels {
  std::int64_t formatVersion = 3;
  std::string kind = "openai-models";
  std::string diarizeModel = "gpt-4o-transcribe-diarize";
  std::string baseURL = "https://api.openai.com/";
  double partSeconds = 600;
  double importPartSeconds = 600;
  double referenceClipMinSeconds = 3;
  double referenceClipMaxSeconds = 9.5;
  std::int64_t maxReferences = 4;
  double audioSecondsPerSecond = 2.7;
  double progressStopFraction = 0.9;

  // The document built into the program, used until one is loaded from the installed files.
  static OpenAIModels builtIn() { return OpenAIModels{}; }

  bool operator==(const OpenAIModels&) const = default;
};

}  // namespace tallowmere

#pragma once

#include <functional>
#include <utility>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Reports/ReportTranscriber.hpp"
#include "core/Settings/TranscriptionEngine.hpp"

namespace tallowmere {

// The transcript of a report's spoken description, made with the engine the person set up for
// their recordings and through the same route (the consent share record the route writes for the
// audio it sends carries the report's support id). No text for every reason there is none: not set
// up, no engine, the outside engine without consent to send, no recording details, a failed job.
class ReportTranscription final : public ReportTranscriber {
 public:
  // Whether transcription is ready now, and the chosen engine.
  using Readiness = std::function<std::pair<bool, TranscriptionEngine>()>;

  ReportTranscription(AppEnvironment environment, Readiness readiness)
      : environment_(std::move(environment)), readiness_(std::move(readiness)) {}

  std::optional<std::string> transcribe(const std::filesystem::path& audioFolder,
                                        const std::filesystem::path& transcriptFolder, const base::UUID& clientID,
                                        const std::string& supportID) override;

 private:
  AppEnvironment environment_;
  Readiness readiness_;
};

}  // namespace tallowmere

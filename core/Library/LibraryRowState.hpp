#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/Transcription/TranscriptionFailureReason.hpp"
#include "core/Transcription/TranscriptionProgress.hpp"

namespace tallowmere {

// What a record shows about its transcription, import, merge or folder, in the records list and
// in the record view alike.
struct LibraryRowState {
  struct Transcribing {
    std::optional<TranscriptionProgress> progress;
    bool operator==(const Transcribing&) const = default;
  };
  // Transcribed and held until its voices are named; how many are still to name (never negative).
  struct VoicesToName {
    std::int64_t count = 0;
    bool operator==(const VoicesToName&) const = default;
  };
  struct Failed {
    TranscriptionFailureReason reason = TranscriptionFailureReason::other;
    bool operator==(const Failed&) const = default;
  };
  // Stopped at its maximum length; transcribed only when the person asks.
  struct Stopped {
    double maximumSeconds = 0;
    bool operator==(const Stopped&) const = default;
  };
  struct Importing {
    std::optional<double> fraction;
    bool operator==(const Importing&) const = default;
  };
  struct Merging {
    std::int64_t joined = 0;
    std::int64_t of = 0;
    bool operator==(const Merging&) const = default;
  };
  // Where and why the last transcription failed on the computer that holds the recording.
  struct FailedThere {
    TranscriptionFailureReason reason = TranscriptionFailureReason::other;
    std::string computer;  // that computer's name; empty when it gave none
    bool operator==(const FailedThere&) const = default;
  };
  struct Waiting {
    Waiting() = default;
    Waiting(bool elsewhere, std::optional<FailedThere> failed = std::nullopt)
        : onAnotherComputer(elsewhere), failedThere(std::move(failed)) {}
    // Its recording is not on this computer (a record another computer of the account made):
    // this computer cannot transcribe it, the computer that recorded it does.
    bool onAnotherComputer = false;
    // That computer's last transcription of it failed: it waits for Transcribe Again there.
    std::optional<FailedThere> failedThere;
    bool operator==(const Waiting&) const = default;
  };
  // Waiting because the allowance of the maker's transcription service is used up.
  struct AllowanceUsed {
    bool operator==(const AllowanceUsed&) const = default;
  };
  struct Missing {
    bool operator==(const Missing&) const = default;
  };
  struct Unreachable {
    bool operator==(const Unreachable&) const = default;
  };
  // Nothing to show: transcribed, and its voices need no naming or are named.
  struct None {
    bool operator==(const None&) const = default;
  };

  std::variant<Transcribing, VoicesToName, Failed, Stopped, Importing, Merging, Waiting, AllowanceUsed, Missing,
               Unreachable, None>
      value = None{};

  template <typename Case>
  bool is() const {
    return std::holds_alternative<Case>(value);
  }
  template <typename Case>
  const Case* as() const {
    return std::get_if<Case>(&value);
  }
  bool operator==(const LibraryRowState&) const = default;
};

}  // namespace tallowmere

#pragma once

#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

class TranscriptStore;

// Where a record came from, as its details' received block says: a record shared from another
// account arrives with a transcript and never has a working result.
enum class TranscriptOrigin { own, received };

// How far the transcription of one record folder has come, with the documents that say so. It is
// not stored: scans read it again from the folder's files.
struct TranscriptionState {
  struct InProgress {
    TranscriptionResult result;
    bool operator==(const InProgress&) const = default;
  };
  struct Failed {
    TranscriptionResult result;
    bool operator==(const Failed&) const = default;
  };
  struct Complete {
    TranscriptionResult result;
    std::optional<Transcript> transcript;  // none until the queue has written one
    bool operator==(const Complete&) const = default;
  };
  // A received record's transcript: it was transcribed by its sender.
  struct Received {
    Transcript transcript;
    bool operator==(const Received&) const = default;
  };
  // One of the person's own records with a transcript but no working result (a copy synced from
  // another of the person's computers, or a record whose result was removed). It is transcribed
  // and not waiting, and unlike a received record its voices stay the person's.
  struct TranscriptOnly {
    Transcript transcript;
    bool operator==(const TranscriptOnly&) const = default;
  };
  // Nothing transcribed yet, or the result file cannot be read.
  struct Waiting {
    bool operator==(const Waiting&) const = default;
  };

  std::variant<InProgress, Failed, Complete, Received, TranscriptOnly, Waiting> value = Waiting{};

  bool operator==(const TranscriptionState&) const = default;

  // Reads the folder's result and, where it decides the state, its transcript.
  static TranscriptionState read(const std::filesystem::path& folder, TranscriptOrigin origin,
                                 const TranscriptStore& transcripts);

  std::optional<TranscriptionResult> result() const;
  std::optional<Transcript> transcript() const;
  bool isHeld() const;
  bool isWaitingToBeTranscribed() const;
  std::int64_t voicesToName() const;

  // The voices of a result the person is asked to name: not the person's own, by number, the
  // voices without a number last.
  static std::vector<TranscriptionResult::Voice> voicesNeedingAttention(const TranscriptionResult& result);
};

}  // namespace tallowmere

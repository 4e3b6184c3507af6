#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Library/LibraryRowState.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere {

// A stretch recorded with the computer's built-in microphone in place of the chosen one.
struct MicrophoneStretch {
  double start = 0;
  std::optional<double> end;  // absent: to the end of the recording
  bool operator==(const MicrophoneStretch&) const = default;
};

// A closed range of seconds on a recording's time line.
struct SecondsRange {
  double start = 0;
  double end = 0;
  bool operator==(const SecondsRange&) const = default;
};

// The record shown in the record view.
struct OpenRecord {
  // What the record view shows in place of, or as, the transcript.
  struct Body {
    struct Lines {
      std::vector<DisplayLine> lines;
      bool operator==(const Lines&) const = default;
    };
    struct NoSpeech {
      bool operator==(const NoSpeech&) const = default;
    };
    using State = LibraryRowState;
    std::variant<Lines, State::Transcribing, State::Failed, State::Stopped, State::Importing, NoSpeech, State::Waiting,
                 State::AllowanceUsed, State::Missing, State::Unreachable>
        value = State::Waiting{};

    template <typename Case>
    const Case* as() const {
      return std::get_if<Case>(&value);
    }
    bool operator==(const Body&) const = default;
  };

  base::UUID id;
  std::string title;
  marlowgate::Timestamp startedAt;
  double length = 0;
  // Distinct names among the present attendees and the speakers; 0 when the details were not read.
  std::int64_t people = 0;
  LibraryRowState state;
  Body body;
  std::filesystem::path folder;
  std::optional<RecordingDetails::Screen> screen;
  RecordingDetails::Origin source = RecordingDetails::Origin::recorded;
  std::optional<RecordingDetails::ImportedFile> file;
  std::vector<RecordingDetails::Image> images;  // in display order
  std::set<base::UUID> missingImages;
  std::optional<RecordingDetails::Camera> camera;
  std::vector<SecondsRange> systemOff;
  std::vector<MicrophoneStretch> microphoneStretches;
  // For a failed transcription with a partial transcript, the seconds its gaps cover.
  double missingSeconds = 0;
  // For a merged record, the number of records joined into it.
  std::optional<std::int64_t> mergedFrom;
  bool audioAvailable = false;
  // Every audio track file was found when the record was read; only looked at while it waits,
  // is transcribed or failed.
  bool audioHere = false;
  // Audio made on another computer lies on the service and can be fetched to play; looked at as
  // `audioHere` is.
  bool audioFetchable = false;

  bool canRetry() const { return state.is<LibraryRowState::Failed>(); }
  bool canTranscribe() const { return state.is<LibraryRowState::Stopped>() && audioAvailable; }
  bool hasVideo() const { return screen && !screen->removedAt; }
  bool hasCameraVideo() const { return camera && !camera->removedAt; }
  bool canEdit() const {
    return !std::holds_alternative<Body::State::Missing>(body.value) &&
           !std::holds_alternative<Body::State::Unreachable>(body.value);
  }
  bool operator==(const OpenRecord&) const = default;
};

}  // namespace tallowmere

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "packages/formats/Seconds.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// Where a recording came from and what was added to it, as its details tell it: the file it was
// imported from, its images, the meetings it joined and the share it was received by
// (`RecordingDetails::ImportedFile`, `Image`, `Join`, `Received`).

struct RecordingImportedFile {
  std::string name;
  std::string kind;
  std::int64_t sampleRate = 0;
  std::int64_t bytes = 0;
  marlowgate::Timestamp importedAt;
  bool operator==(const RecordingImportedFile&) const = default;
};

struct RecordingImage {
  enum class Kind { screenshot, photo, dropped, still, attendees };
  base::UUID id;
  Kind kind = Kind::screenshot;
  std::string fileName;  // one plain file name inside the record's "images" folder
  std::optional<marlowgate::Seconds> time;
  marlowgate::Timestamp createdAt;
  std::int64_t bytes = 0;
  std::int64_t pixelWidth = 0;
  std::int64_t pixelHeight = 0;
  std::optional<std::int64_t> namesRead;
  std::optional<std::int64_t> namesAdded;
  bool operator==(const RecordingImage&) const = default;
};

struct RecordingJoin {
  marlowgate::Seconds at;
  std::string title;
  marlowgate::Timestamp startedAt;
  std::optional<std::string> engine;
  bool operator==(const RecordingJoin&) const = default;
};

struct RecordingReceived {
  enum class How { link, ongoing };
  std::string from;
  marlowgate::Timestamp sharedAt;
  How how = How::link;
  base::UUID shareID;
  std::optional<base::UUID> fromAccountID;
  bool operator==(const RecordingReceived&) const = default;
};

// The last transcription of the record failed on the computer that holds its recording: noted in
// the details, which sync carries, so that the account's other computers, which cannot transcribe
// it without the recording, say where it failed and why instead of that it waits. Cleared when a
// transcription of it starts again. Optional: a program that does not know it leaves it alone.
struct RecordingTranscriptionFailure {
  std::string code;  // the failure's code, as the transcription result holds it
  base::UUID device;
  std::string computer;  // that computer's name, as its person reads it
  marlowgate::Timestamp at;
  bool operator==(const RecordingTranscriptionFailure&) const = default;
};

}  // namespace tallowmere

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/TranscriptionResult.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class FolderAccess;
class SessionClock;

// The older way of saving a transcript: a Markdown file in the chosen folder, and beside the
// recording a saved-transcript record ("transcript.json") saying whether the transcript was held
// for naming, waits to be saved or was saved, and where. Nothing calls it any more; records it
// made are still read, and it makes them the same way.
class TranscriptSaver {
 public:
  struct Saved {
    SavedTranscript record;
    bool operator==(const Saved&) const = default;
  };
  struct FolderUnreachable {
    bool operator==(const FolderUnreachable&) const = default;
  };
  struct WriteFailed {
    bool operator==(const WriteFailed&) const = default;
  };
  using Outcome = std::variant<Saved, FolderUnreachable, WriteFailed>;
  enum class SaveTiming { held, immediate };

  struct Parts {
    std::shared_ptr<FolderAccess> folders;
    std::shared_ptr<marlowgate::Log> log;
    base::UUID userID;
    std::shared_ptr<const SessionClock> clock;
    std::function<void(const SavedTranscript&, const std::filesystem::path&)> recordWritten;
  };

  explicit TranscriptSaver(Parts parts) : parts_(std::move(parts)) {}

  // The record of this result: the folder's own when it belongs to the result, else a new one.
  SavedTranscript record(const TranscriptionResult& result, const std::filesystem::path& folder) const;
  // Marks the transcript held for naming; nothing when the record cannot be written.
  std::optional<SavedTranscript> hold(const TranscriptionResult& result, const std::filesystem::path& folder) const;
  static SaveTiming timing(const SavedTranscript& record);
  Outcome save(const TranscriptionResult& result, const RecordingDetails& details, const std::string& userName,
               const std::filesystem::path& folder, const std::optional<base::Bytes>& folderBookmark) const;
  std::optional<std::filesystem::path> location(const SavedTranscript& record) const;

 private:
  bool write(const SavedTranscript& record, const std::filesystem::path& folder) const;
  Timestamp now() const;

  Parts parts_;
};

}  // namespace tallowmere

#pragma once

#include <cstdint>
#include <optional>

#include "core/Recordings/ScanTrigger.hpp"
#include "packages/formats/FormatFailure.hpp"
#include "packages/formats/LocalDateTime.hpp"

namespace tallowmere {

// The lines the recording store logs, one operation per line, so that the store says what
// happened and the log decides how it is written (category storage, except the recovery line,
// which belongs to capture).
class RecordingStoreLog {
 public:
  struct Scanned {
    std::int64_t recordings = 0;
    std::int64_t folders = 0;
    std::int64_t unreachable = 0;
    std::int64_t recovered = 0;
    ScanTrigger trigger = ScanTrigger::request;
    std::int64_t milliseconds = 0;
    // Of the finished records whose transcript documents were not known: how many the scan read
    // (and so held at once), and how many it left for its taker to read.
    std::int64_t documentsRead = 0;
    std::int64_t documentsUnread = 0;
    bool operator==(const Scanned&) const = default;
  };

  virtual ~RecordingStoreLog() = default;
  // "storage.folders_unreachable", error, "folders".
  virtual void foldersUnreachable(std::int64_t folders) = 0;
  // "storage.user_id_mismatch", error, "files".
  virtual void userIDMismatch(std::int64_t files) = 0;
  // "storage.scanned", info, "read" and "unread" the documents read and left unread.
  virtual void scanned(const Scanned& facts) = 0;
  // "format.unreadable", error, kind "recording_details", "reason" and, when known, "started".
  virtual void unreadable(marlowgate::FormatFailure reason,
                          const std::optional<marlowgate::LocalDateTime>& started) = 0;
  // "capture.recovered", info, "length" in seconds.
  virtual void recovered(double lengthSeconds) = 0;
  // "capture.unstarted_removed", info, "started" when known, "removed" false when the folder
  // could not be taken away (it is passed over unlisted all the same).
  virtual void unstartedRemoved(const std::optional<marlowgate::LocalDateTime>& started, bool removed) = 0;
};

// The token under which a reading failure is logged: its stored text ("not_found", "wrong_type").
std::string_view logToken(marlowgate::FormatFailure failure);

}  // namespace tallowmere

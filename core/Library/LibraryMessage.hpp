#pragma once

#include <filesystem>
#include <string>
#include <variant>

namespace tallowmere {

// The short-lived feedback of a library act, and the window's standing band about the store.
struct LibraryMessage {
  // An export of the open record finished; carries the written file or folder.
  struct Exported {
    std::filesystem::path address;
    bool operator==(const Exported&) const = default;
  };
  // The record store belongs to a newer version of the program.
  struct NewerVersion {
    bool operator==(const NewerVersion&) const = default;
  };
  // The record store was rebuilt from the record folders.
  struct Rebuilt {
    bool operator==(const Rebuilt&) const = default;
  };
  // A write of a record's files, or of the store after it, failed.
  struct WriteFailed {
    bool operator==(const WriteFailed&) const = default;
  };
  // Moving a record folder to the trash failed, or was refused: the record stays.
  struct DeleteFailed {
    std::string title;  // of the record that stayed
    // The system's error number of the failed move; 0 when the folder was not moved because it
    // does not lie inside a recordings folder of the program.
    int code = 0;
    bool operator==(const DeleteFailed&) const = default;
  };
  // The record being recorded now was left out of a deletion.
  struct RecordingKept {
    bool operator==(const RecordingKept&) const = default;
  };

  std::variant<Exported, NewerVersion, Rebuilt, WriteFailed, DeleteFailed, RecordingKept> value;
  bool operator==(const LibraryMessage&) const = default;
};

}  // namespace tallowmere

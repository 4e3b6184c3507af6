#pragma once

#include <cstdint>
#include <optional>

namespace tallowmere {

// What the library counts in the program's diagnostics. Main thread only.
class LibraryDiagnostics {
 public:
  virtual ~LibraryDiagnostics() = default;

  // Counts a speaker reset of a record.
  virtual void countSpeakerReset() = 0;
  // Counts an export of the open record that was written (a folder export includes the
  // recording) or that failed.
  virtual void countExportWritten(bool withRecording) = 0;
  virtual void countExportFailed() = 0;
  // Counts a whole-library export that ended: the records it wrote (none when it was refused for
  // lack of space before it began) and whether it stopped before the end.
  virtual void countWholeExport(std::optional<std::int64_t> recordsWritten, bool stopped) = 0;
};

}  // namespace tallowmere

#pragma once

#include "core/Recordings/ScanTrigger.hpp"

namespace tallowmere {

// What asked the model for a scan of the recording folders (`AppRecords::requestScan`): told in
// the line that logs the asking ("storage.scan_asked reason=..."), so that a scan in the log can be
// traced to its cause; the scan's own line names only its trigger.
enum class ScanReason {
  holdReleased,          // a record held off the reconciliation was released
  staleSkips,            // a reconciliation skipped records its scan saw before a hold was released
  filesChanged,          // the program rewrote record files outside a recording
  folderWatch,           // the folder watch saw the recording folders change
  volumesChanged,        // the system's mount table changed (a disk came or went)
  importFolderRemoved,   // an import's folder was removed
  transcribeAsked,       // a stopped recording was asked to be transcribed
  captureFinished,       // a recording was finished
  transcriptionChanged,  // the transcription queue changed a record's state
  transcriptHeld,        // a transcript was held back until its voices are named
};

// The trigger the scan asked for this reason runs with.
constexpr ScanTrigger triggerOf(ScanReason reason) {
  switch (reason) {
    case ScanReason::folderWatch:
      return ScanTrigger::watch;
    case ScanReason::captureFinished:
      return ScanTrigger::captureFinished;
    case ScanReason::transcriptionChanged:
    case ScanReason::transcriptHeld:
      return ScanTrigger::transcription;
    default:
      return ScanTrigger::request;
  }
}

}  // namespace tallowmere

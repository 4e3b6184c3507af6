#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/App/DiagnosticsSources.hpp"
#include "core/DiagnosticsFile/DiagnosticsBuilder.hpp"

namespace tallowmere {

class AppModel;
class UpdatesModel;
struct RecordingFileRow;

// The application's side of the diagnostics file. On the main thread `diagnosticsMaker` reads the
// folders and the microphone permission again and copies what the models hold now (setup,
// account, counters, the last web opening, the updates through `sources`); the maker it answers
// must not run on the main thread: it scans every recording folder, the recording in progress
// included, reads the record store (counts, copies, sync cursor, recording files, sharing), the
// sync engine's counts, the report sender's drafts, the events sender (which answers on its own
// queue) and the desktop's notification server, and then builds the file. None once the model is
// gone.
std::function<std::optional<DiagnosticsFile>()> diagnosticsMaker(AppModel& model,
                                                                 const DiagnosticsSources& sources = {});

// The recording-sync counts of the diagnostics file from every recording-file row of the store:
// rows that are not deleted, sent and waiting (or sending) by kind, failed ones of this computer's
// own recordings by kind, and the downloaded copies with their bytes.
DiagnosticsBuilder::RecordingSyncCounts recordingSyncCounts(const std::vector<RecordingFileRow>& rows);

// What the updates model tells the diagnostics file. Main thread.
DiagnosticsBuilder::UpdateFacts updateFacts(const UpdatesModel& updates);

}  // namespace tallowmere

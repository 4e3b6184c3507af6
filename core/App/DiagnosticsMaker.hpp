#pragma once

#include <functional>
#include <optional>

#include "core/DiagnosticsFile/DiagnosticsBuilder.hpp"

namespace tallowmere {

class AppModel;

// The application's side of the diagnostics file. On the main thread `diagnosticsMaker` reads the
// folders and the microphone permission again and copies what the models hold now; the maker it
// answers may run on any thread (it must not run on the main one: it scans every recording folder,
// the recording in progress included, waits for the record store's counts and asks the desktop's
// notification server), and then builds the file; none once the model is gone. `facts`, when
// given, adds what the platform's crash and stall watch knows, on the maker's thread.
std::function<std::optional<DiagnosticsFile>()> diagnosticsMaker(
    AppModel& model, std::function<void(DiagnosticsBuilder::State&)> facts = {});

}  // namespace tallowmere

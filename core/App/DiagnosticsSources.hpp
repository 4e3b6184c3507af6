#pragma once

#include <functional>

namespace tallowmere {

struct DiagnosticsState;

// What parts of the program outside the application model add to the diagnostics file.
struct DiagnosticsSources {
  // Read on the main thread when the maker is made: main-thread models (the updates model).
  std::function<void(DiagnosticsState&)> onMainThread;
  // Read where the file is made, off the main thread: what is safe from any thread (the crash
  // and stall watch).
  std::function<void(DiagnosticsState&)> whereMade;
};

}  // namespace tallowmere

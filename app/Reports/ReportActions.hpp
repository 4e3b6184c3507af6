#pragma once

#include <functional>
#include <optional>

#include "base/UUID.hpp"

namespace tallowmere::app::reports {

// What the report form asks of its window; the form's pieces reach the window only through these.
// Each holds its owner weakly and does nothing once the owner is gone.
struct ReportActions {
  std::function<void()> takeScreenshot;
  std::function<void()> openMicrophoneSettings;
  std::function<void()> openSoundSettings;
  std::function<void()> openPolicy;
  std::function<void()> signIn;
  // The terms window, for a report that waits for the terms; absent: the window offers none.
  std::function<void()> showTerms;
  std::function<void()> showDiagnostics;
  // Absent when the window has no way into My Reports; then the received state offers none.
  std::function<void(std::optional<base::UUID>)> showInMyReports;
  std::function<void()> close;
};

}  // namespace tallowmere::app::reports

#pragma once

#include <cstdint>
#include <string>

#include "core/Events/UsageEvent.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Service/ReportRecords.hpp"

namespace tallowmere {

// The usage events of problem reports, as the report models record them.
namespace ReportEvents {

enum class ImageResult { added, notImage, tooLarge, limit };
enum class ScreenshotResult { added, nothingToTake, failed };

UsageEvent reportOpened(bool signedIn);
UsageEvent reportSubmitted(bool hasRecording, std::int64_t images, bool hasText, bool transcriptWanted);
UsageEvent reportFailed(ErrorCode code);
UsageEvent reportAbandoned(bool hadContent);
UsageEvent reportScreenshotTaken(ScreenshotResult result);
UsageEvent reportImageDropped(ImageResult result);
UsageEvent reportRecordingMade(std::int64_t seconds);
UsageEvent errorShown(ErrorCode code);
UsageEvent myReportsOpened(std::int64_t count);
UsageEvent reportMessageAdded(ReportStatus status);
UsageEvent reportPageOpened(ReportStatus status);
UsageEvent reportWithdrawn();
UsageEvent reportEmailsChanged();

}  // namespace ReportEvents

}  // namespace tallowmere

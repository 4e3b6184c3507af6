#pragma once

#include <cstdint>

#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Logging/ErrorCode.hpp"

// What usage events tell of problem reports: the window opened, a report sent, failed or
// abandoned, its attachments, the list of reports and a report's page.
// Each function builds the one event of its name, in the order the vocabulary documents list them.
namespace tallowmere::events {

TallowmereEvent reportOpened(bool signedIn);
TallowmereEvent reportSubmitted(bool hasRecording, std::int64_t images, bool hasText, bool transcriptWanted);
TallowmereEvent reportFailed(ErrorCode code);
TallowmereEvent reportAbandoned(bool hadContent);
TallowmereEvent reportScreenshotTaken(usage::ReportScreenshotResult result);
TallowmereEvent reportImageDropped(usage::ReportImageResult result);
TallowmereEvent reportRecordingMade(std::int64_t seconds);
TallowmereEvent myReportsOpened(std::int64_t count);
TallowmereEvent reportPageOpened(usage::ReportStatusWord status);
TallowmereEvent reportMessageAdded(usage::ReportStatusWord status);
TallowmereEvent reportWithdrawn();

}  // namespace tallowmere::events

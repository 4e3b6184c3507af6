/*
 * Declares functions that each build one usage event about problem reports and return it by value.
 * Their arguments are flags, counts, seconds, codes and statuses, so a report's text, pictures and
 * file names have no way into an event through them.
 */
#pragma once

#include <cstdint>
#include <string>

#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Service/ReportRecords.hpp"

namespace tallowmere {

// The usage events of problem reports, as the report models record them.
namespace ReportEvents {

using ImageResult = usage::ReportImageResult;
using ScreenshotResult = usage::ReportScreenshotResult;

TallowmereEvent reportOpened(bool signedIn);
TallowmereEvent reportSubmitted(bool hasRecording, std::int64_t images, bool hasText, bool transcriptWanted);
TallowmereEvent reportFailed(ErrorCode code);
TallowmereEvent reportAbandoned(bool hadContent);
TallowmereEvent reportScreenshotTaken(ScreenshotResult result);
TallowmereEvent reportImageDropped(ImageResult result);
TallowmereEvent reportRecordingMade(std::int64_t seconds);
TallowmereEvent errorShown(ErrorCode code);
TallowmereEvent myReportsOpened(std::int64_t count);
// Takes the status as the enum; the implementation turns it into a usage word, so callers need
// not.
TallowmereEvent reportMessageAdded(ReportStatus status);
TallowmereEvent reportPageOpened(ReportStatus status);
TallowmereEvent reportWithdrawn();
TallowmereEvent reportEmailsChanged();

}  // namespace ReportEvents

}  // namespace tallowmere

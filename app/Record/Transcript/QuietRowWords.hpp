#pragma once

#include <string>

#include "core/Localization/StringsDeclaration.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere::app::QuietRowWords {

// The sentences of the transcript's quiet rows: a pause, a stretch not transcribed, a silence.
std::string pause(const L10n::Strings& strings, const RecordingDetails::Cut& cut);
std::string gap(const L10n::Strings& strings, const Transcript::Gap& gap);
std::string silence(const L10n::Strings& strings, double length);
// The title a joined recording shows: its own, or the untitled words.
std::string joinTitle(const L10n::Strings& strings, const RecordingDetails::Join& join);
std::string joinStart(const L10n::Strings& strings, const RecordingDetails::Join& join);

// The space above and below a silence row: longer silences take more room.
double silenceSpace(double length);

}  // namespace tallowmere::app::QuietRowWords

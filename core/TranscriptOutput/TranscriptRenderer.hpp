#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/TranscriptOutput/DisplayLine.hpp"
#include "core/TranscriptOutput/TranscriptInput.hpp"

namespace tallowmere {

// How the time label of a turn row shows.
enum class TurnTime { shown, hovered, hidden };

namespace TranscriptTimes {
TurnTime time(bool opensRun, bool joined, bool isMarked, bool isSelected, bool isHovered);
}

// Every presentation of a transcript (the open record, Markdown, PDF, the search index) is built
// from the display lines made here. Pure functions of their arguments, callable from any thread.
namespace TranscriptRenderer {

// The shortest stretch without speech, in seconds, that shows as a silence line.
inline constexpr double silenceSeconds = 20;

// Display lines. `joined` makes one line of each run of turns by the same speaker.
std::vector<DisplayLine> lines(const TranscriptInput& input, bool joined,
                               const std::vector<RecordingDetails::Image>& images);
std::vector<DisplayLine> wordLines(const TranscriptInput& input, bool joined);
std::vector<DisplayLine> placing(const std::vector<RecordingDetails::Image>& images, std::vector<DisplayLine> lines);
std::vector<DisplayLine> placingGaps(const std::vector<Transcript::Gap>& gaps, std::vector<DisplayLine> lines);
std::vector<DisplayLine> placingJoins(const std::vector<RecordingDetails::Join>& joins, std::vector<DisplayLine> lines);
SpeakerLabel label(const base::UUID& voiceID, const TranscriptInput& input);
// The cuts that show as pause lines, by time.
std::vector<RecordingDetails::Cut> cuts(const TranscriptInput& input);

// Words.
inline constexpr const char* userFallback = "Me";
inline constexpr const char* notParticipantLabel = "Not a participant";
inline constexpr const char* noSpeechLine = "*No speech was found in this recording.*";

struct Turn {
  double start = 0;
  std::string speaker;
  std::string text;
  bool operator==(const Turn&) const = default;
};
using HeaderEntry = std::pair<std::string, std::string>;

std::string text(const SpeakerLabel& label);
std::vector<Turn> turns(const TranscriptInput& input);
std::vector<HeaderEntry> block(const TranscriptInput& input);
std::vector<std::string> unique(const std::vector<std::string>& texts);
std::string dateLine(const marlowgate::Timestamp& moment);
std::string lengthLine(double seconds);
std::string length(double seconds);
std::string pauseLine(const RecordingDetails::Cut& cut);
std::string silenceLine(double start, double length);
std::string gapLine(const Transcript::Gap& gap);
std::string joinLine(const RecordingDetails::Join& join);
// The whole Markdown document, headed by `stem` (the file name without its suffix). Outside text
// (the stem, header values, names, spoken words, joined titles) is escaped so that it reads as
// itself and never as markup or HTML; `joinLine` escapes the joined title the same way.
std::string render(const TranscriptInput& input, const std::string& stem);
// One display line as the document writes it (escaped, on one line); "" for an image.
std::string markdownLine(const DisplayLine& line);

}  // namespace TranscriptRenderer
}  // namespace tallowmere

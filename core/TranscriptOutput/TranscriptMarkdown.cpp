// The words of a transcript: speaker texts, the header, one-line texts and the Markdown document.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/Formatting/ElapsedClock.hpp"
#include "core/Formatting/FixedDigits.hpp"
#include "core/Transcript/NameText.hpp"
#include "core/TranscriptOutput/MarkdownEscapes.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere::TranscriptRenderer {

namespace {

using FixedDigits::twoDigits;

// Whole seconds toward zero; anything not finite counts as 0, and huge values are held in range.
long long wholeSeconds(double seconds) {
  // This test must come before the clamp: a NaN passes through std::clamp unchanged, and casting
  // it to an integer is undefined behaviour. The limits fit in a long long and are whole numbers a
  // double holds exactly.
  if (!std::isfinite(seconds)) return 0;
  seconds = std::clamp(seconds, -9.0e15, 9.0e15);
  return static_cast<long long>(seconds);
}

std::string clock(double seconds) { return ElapsedClock::panel(seconds); }

std::string personsOwnName(const std::string& userName) {
  auto trimmed = NameText::trimmed(userName);
  return trimmed.empty() ? userFallback : trimmed;
}

// The leading space lets the words follow a length directly, as in "5 min of the microphone
// audio". An absent source gives an empty string, so the sentence closes up around it.
std::string sourceWords(const std::optional<RecordingSource>& source) {
  if (source == RecordingSource::microphone) return " of the microphone audio";
  if (source == RecordingSource::system) return " of the system audio";
  return "";
}

// Nothing outside text is put at the start of a line, where the escapes would not cover it.
using markdown::escaped;

// The visitor needs an overload for each kind of content, or std::visit does not compile. Line
// breaks inside the texts are still present in the result; markdownLine replaces them.
std::string lineText(const DisplayLine& line) {
  struct Text {
    std::string operator()(const DisplayLine::Turn& turn) const {
      return "**[" + clock(turn.start) + "] " + escaped(text(turn.speaker)) + ":** " + escaped(turn.text);
    }
    std::string operator()(const RecordingDetails::Cut& cut) const { return pauseLine(cut); }
    std::string operator()(const DisplayLine::Silence& silence) const {
      return silenceLine(silence.start, silence.length);
    }
    std::string operator()(const Transcript::Gap& gap) const { return gapLine(gap); }
    std::string operator()(const RecordingDetails::Join& join) const { return joinLine(join); }
    std::string operator()(const RecordingDetails::Image&) const { return ""; }
  };
  return std::visit(Text{}, line.content);
}

// Breaks go between entries, not after the last, so an empty entry makes a blank line: "a", "",
// "b" gives "a\n\nb".
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

// Titles, names and spoken words come from outside: a line break inside one would start a line of
// its own (a heading, a header entry, a turn) in a document that is also read back line by line.
// Each CR LF, CR or LF reads as one space.
std::string oneLine(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The CR is dropped here and the LF after it makes the space, so a CR LF pair does not give
    // two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
  }
  return out;
}

}  // namespace

std::string text(const SpeakerLabel& label) {
  struct Shown {
    std::string operator()(const SpeakerLabel::User& user) const { return personsOwnName(user.name); }
    std::string operator()(const SpeakerLabel::Named& named) const { return named.name; }
    std::string operator()(const SpeakerLabel::Unnamed& unnamed) const {
      return "Speaker " + std::to_string(unnamed.number);
    }
    std::string operator()(const SpeakerLabel::NotParticipant&) const { return notParticipantLabel; }
  };
  return std::visit(Shown{}, label.value);
}

// Keeps the display lines that hold a turn. The texts are plain: nothing is escaped and line
// breaks stay as they are.
std::vector<Turn> turns(const TranscriptInput& input) {
  std::vector<Turn> out;
  for (const auto& line : lines(input, true, {}))
    if (auto turn = line.turn()) out.push_back({turn->start, text(turn->speaker), turn->text});
  return out;
}

// Drops empty texts and those whose composed form was already met. The first spelling is kept as
// it was given, since the composed form serves just as the key: "Ana", "", "Ben", "Ana" gives
// "Ana", "Ben".
std::vector<std::string> unique(const std::vector<std::string>& texts) {
  std::vector<std::string> taken;
  std::vector<std::string> keys;
  for (const auto& text : texts) {
    if (text.empty()) continue;
    auto key = NameText::composed(text);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(std::move(key));
    taken.push_back(text);
  }
  return taken;
}

// The user comes first, then the attendees in their given order, then the voice names. As unique
// keeps the first of equal names, a user who is also an attendee or a named voice stays at the
// front. Values are not escaped here; render does that, and the PDF shows them as they are.
std::vector<HeaderEntry> block(const TranscriptInput& input) {
  std::vector<std::string> people{personsOwnName(input.userName)};
  people.insert(people.end(), input.attendees.begin(), input.attendees.end());
  // Voice names by code point of their composed forms, never by a locale's order.
  std::vector<std::pair<std::string, std::string>> named;
  for (const auto& [voice, name] : input.names) named.emplace_back(NameText::composed(name), name);
  // Strings compare as unsigned bytes, which for UTF-8 is code point order. The stable sort leaves
  // names with equal keys in the map's order of voice ids, so the same input gives the same
  // header.
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [key, name] : named) people.push_back(name);

  std::string attendees;
  for (const auto& name : unique(people)) attendees += (attendees.empty() ? "" : ", ") + name;

  std::vector<HeaderEntry> entries{
      {"Date/time", dateLine(input.startedAt)}, {"Length", lengthLine(input.length)}, {"Attendees", attendees}};
  // An empty title leaves the entry out rather than showing a label without a value.
  if (!input.title.empty()) entries.emplace_back("Topic", input.title);
  return entries;
}

std::string dateLine(const marlowgate::Timestamp& moment) {
  auto local = moment.local();
  // The sign is written apart from the digits, so the division and remainder work on a positive
  // number. An offset of -12600 gives 3 and 30, shown as "UTC-03:30", and -1800 keeps its minus in
  // "UTC-00:30".
  long long offset = std::llabs(static_cast<long long>(moment.offsetSeconds));
  return FixedDigits::dashedDate(local) + " " + twoDigits(local.hour) + ":" + twoDigits(local.minute) + " UTC" +
         (moment.offsetSeconds >= 0 ? "+" : "-") + twoDigits(offset / 3600) + ":" + twoDigits(offset / 60 % 60);
}

// Rounds down to the shown unit, and a negative length counts as 0. 59.9 gives "59 sec", 3599 "59
// min", 3659 "1 h" because the rest is under a minute, and 3660 "1 h 1 min".
std::string lengthLine(double seconds) {
  long long s = std::max(0LL, wholeSeconds(seconds));
  if (s < 60) return std::to_string(s) + " sec";
  if (s <= 3599) return std::to_string(s / 60) + " min";
  long long hours = s / 3600, rest = s % 3600;
  if (rest > 59) return std::to_string(hours) + " h " + std::to_string(rest / 60) + " min";
  return std::to_string(hours) + " h";
}

// Unlike lengthLine this has no hours: 7200 gives "120 min".
std::string length(double seconds) {
  long long s = std::max(0LL, wholeSeconds(seconds));
  return s < 60 ? std::to_string(s) + " sec" : std::to_string(s / 60) + " min";
}

std::string pauseLine(const RecordingDetails::Cut& cut) {
  return "*[" + clock(cut.at.value) + "] \u2014 recording paused for " + length(cut.wallLength.value) + "*";
}

std::string silenceLine(double start, double lengthSeconds) {
  return "*[" + clock(start) + "] \u2014 no one spoke for " + length(lengthSeconds) + "*";
}

// A gap that ends before it starts counts as 0 seconds long. TranscriptPdf strips one asterisk
// from both ends of this line to get its plain text, so a change to the markup here must be
// matched there.
std::string gapLine(const Transcript::Gap& gap) {
  double span = std::max(0.0, gap.end.value - gap.start.value);
  return "*[" + clock(gap.start.value) + "] \u2014 " + length(span) + sourceWords(gap.source) + " not transcribed*";
}

std::string joinLine(const RecordingDetails::Join& join) {
  return "**[" + clock(join.at.value) + "] Joined:** " + escaped(join.title) + ", recorded " + dateLine(join.startedAt);
}

// Runs over the finished line, so breaks in a speaker's name, a spoken text or a join title are
// all covered at once.
std::string markdownLine(const DisplayLine& line) { return oneLine(lineText(line)); }

std::string render(const TranscriptInput& input, const std::string& stem) {
  std::vector<std::string> out{oneLine("# " + escaped(stem)), ""};
  for (const auto& [label, value] : block(input)) out.push_back(oneLine("- **" + label + ":** " + escaped(value)));
  out.emplace_back();

  auto displayLines = lines(input, false, {});
  bool anyTurn = std::any_of(displayLines.begin(), displayLines.end(), [](const auto& l) { return l.turn(); });
  // With no turns but some gaps, the document goes on to the display lines instead of saying there
  // was no speech, since parts of the audio were not transcribed. When the notice is written, the
  // function returns before any pause, silence or join line.
  if (!anyTurn && input.gaps.empty()) {
    out.emplace_back(noSpeechLine);
    return joined(out) + "\n";
  }
  for (const auto& line : displayLines) {
    // An image has an empty text, so without this skip it would add two needless blank lines.
    if (std::holds_alternative<RecordingDetails::Image>(line.content)) continue;
    out.push_back(markdownLine(line));
    // The blank line makes the next display line a Markdown paragraph of its own; without it the
    // two would run together.
    out.emplace_back();
  }
  auto document = joined(out);
  // Takes off the line breaks left by the last blank entry, so the document ends in exactly one.
  auto first = document.find_first_not_of('\n');
  auto last = document.find_last_not_of('\n');
  document = first == std::string::npos ? "" : document.substr(first, last - first + 1);
  return document + "\n";
}

}  // namespace tallowmere::TranscriptRenderer

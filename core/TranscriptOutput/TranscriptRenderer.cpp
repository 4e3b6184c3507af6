/*
 * Turns a transcript input into the ordered display lines. wordLines takes the sorted cuts, has
 * buildItems make turns and silences that each carry a count of the pauses due before them, and
 * weaves the pauses in by that count. It then merges gaps and joins by time, and lines adds the
 * images last because they anchor to finished turn lines. Counting and weaving must use the same
 * sorted cut list. Steps that insert lines write index 0 and renumber at the end.
 */
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

#include <algorithm>

#include "core/Formats/RecordImages.hpp"

namespace tallowmere {

// The time placingByKey compares when it merges gaps and joins. An image without a time gives 0,
// the same as one at the very start.
double DisplayLine::start() const {
  struct Start {
    double operator()(const Turn& turn) const { return turn.start; }
    double operator()(const RecordingDetails::Cut& cut) const { return cut.at.value; }
    double operator()(const Silence& silence) const { return silence.start; }
    double operator()(const Transcript::Gap& gap) const { return gap.start.value; }
    double operator()(const RecordingDetails::Join& join) const { return join.at.value; }
    double operator()(const RecordingDetails::Image& image) const { return image.time ? image.time->value : 0; }
  };
  return std::visit(Start{}, content);
}

TurnTime TranscriptTimes::time(bool opensRun, bool joined, bool isMarked, bool isSelected, bool isHovered) {
  if (opensRun || joined || isMarked || isSelected) return TurnTime::shown;
  return isHovered ? TurnTime::hovered : TurnTime::hidden;
}

namespace TranscriptRenderer {

namespace {

void renumber(std::vector<DisplayLine>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i].index = static_cast<std::int64_t>(i);
}

// A working item of the line builder: a turn or a silence, with the pause lines that precede it.
struct Item {
  std::variant<DisplayLine::Turn, DisplayLine::Silence> content;
  // A running total, not an increment: how many of the sorted pauses must be out before this item.
  // It must not fall from one item to the next.
  std::size_t afterCuts = 0;
};

struct StretchContext {
  const std::vector<RecordingDetails::Cut>& cuts;
  const TranscriptInput& input;

  // Whether a stretch without speech from `from` to `to` is already shown by a pause, a gap or a join.
  bool explained(double from, double to) const {
    // Open at `from` and closed at `to`, so a cut exactly where speech ended does not count. A gap
    // need only overlap: one from 5 to 12 explains a stretch from 10 to 60, since 5 < 60 and 12 >
    // 10.
    auto within = [&](double at) { return from < at && at <= to; };
    return std::any_of(cuts.begin(), cuts.end(), [&](const auto& cut) { return within(cut.at.value); }) ||
           std::any_of(input.gaps.begin(), input.gaps.end(),
                       [&](const auto& gap) { return gap.start.value < to && gap.end.value > from; }) ||
           std::any_of(input.joins.begin(), input.joins.end(), [&](const auto& join) { return within(join.at.value); });
  }

  // Whether a gap or a join begins after the previous turn's start and at or before this one's.
  bool breaksRun(double previousStart, double start) const {
    // Starts are compared, not ends, so a gap at 3 inside a turn from 0 to 5 still breaks the run
    // before a turn at 5. Cuts break a run through afterCuts instead.
    auto between = [&](double at) { return previousStart < at && at <= start; };
    return std::any_of(input.gaps.begin(), input.gaps.end(),
                       [&](const auto& gap) { return between(gap.start.value); }) ||
           std::any_of(input.joins.begin(), input.joins.end(),
                       [&](const auto& join) { return between(join.at.value); });
  }
};

std::vector<Item> buildItems(const TranscriptInput& input, bool joined,
                             const std::vector<RecordingDetails::Cut>& cuts) {
  StretchContext context{cuts, input};
  std::vector<Item> items;
  double previousEnd = 0, previousStart = 0;
  std::size_t previousCount = 0;
  bool taken = false;

  for (std::size_t j = 0; j < input.turns.size(); ++j) {
    const auto& source = input.turns[j];
    // An empty turn makes no item and leaves the running state alone, but j still advances, so
    // segment indexes stay positions in input.turns.
    if (source.text.empty()) continue;
    auto speaker = label(source.voiceID, input);
    double start = source.start.value;
    double end = start <= source.end.value ? source.end.value : start;

    // A pause in the first half of a turn goes before it. A turn from 90 to 120 has its midpoint
    // at 105, so a cut at 100 comes first.
    double midpoint = (start + end) * 0.5;
    auto cutsBefore = static_cast<std::size_t>(
        std::count_if(cuts.begin(), cuts.end(), [&](const auto& cut) { return cut.at.value <= midpoint; }));
    // Overlapping turns could lower the count. With a cut at 100, a turn from 90 to 120 counts 1,
    // but a following one from 95 to 99 has midpoint 97 and counts 0; the maximum holds it at 1.
    std::size_t afterCuts = std::max(cutsBefore, previousCount);
    if (!taken) previousEnd = 0;

    // The silence carries the previous count, so it stands ahead of the pauses that first fall due
    // at this turn.
    if (start - previousEnd >= silenceSeconds && !context.explained(previousEnd, start))
      items.push_back({DisplayLine::Silence{previousEnd, start - previousEnd}, taken ? previousCount : 0});

    DisplayLine::Segment segment{static_cast<std::int64_t>(j), source.voiceID, start, end, source.text};
    bool breaks = taken && context.breaksRun(previousStart, start);
    // Read after the silence is pushed, so that a silence at the back gives null and ends the run.
    // The pointer holds only until the next push_back.
    auto* last = items.empty() ? nullptr : std::get_if<DisplayLine::Turn>(&items.back().content);
    // Labels are compared, not voice IDs, so two voices with one chosen name share a run.
    // Differing counts mean a pause stands between the turns.
    bool lastMatches = last && last->speaker == speaker && items.back().afterCuts == afterCuts;

    if (joined && !breaks && lastMatches) {
      last->text += " " + source.text;
      if (std::find(last->voiceIDs.begin(), last->voiceIDs.end(), source.voiceID) == last->voiceIDs.end())
        last->voiceIDs.push_back(source.voiceID);
      last->segments.push_back(std::move(segment));
    } else {
      // Also matters when not joining: a turn that goes on a run then has its own line with
      // opensRun false.
      bool opensRun = breaks || !lastMatches;
      items.push_back({DisplayLine::Turn{.start = start,
                                         .speaker = std::move(speaker),
                                         .text = source.text,
                                         .voiceIDs = {source.voiceID},
                                         .segments = {std::move(segment)},
                                         .opensRun = opensRun,
                                         .state = VoiceState{}},
                       afterCuts});
    }

    // Keeps the latest end so far: after a turn ending at 50, an overlapping one ending at 10
    // leaves it at 50.
    if (previousEnd <= end) previousEnd = end;
    previousStart = start;
    previousCount = afterCuts;
    taken = true;
  }

  if (taken && input.length - previousEnd >= silenceSeconds && !context.explained(previousEnd, input.length))
    items.push_back({DisplayLine::Silence{previousEnd, input.length - previousEnd}, previousCount});
  return items;
}

// Puts each inserted item before the first remaining line that starts at or after its key, and
// leftovers at the end. Equal keys keep their given order. The lines themselves are never
// reordered, even where a pause at 100 precedes a turn at 90.
template <typename Inserted, typename KeyOf>
std::vector<DisplayLine> placingByKey(std::vector<Inserted> inserted, std::vector<DisplayLine> lines, KeyOf key) {
  if (inserted.empty()) return lines;
  std::stable_sort(inserted.begin(), inserted.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  std::vector<DisplayLine> out;
  out.reserve(lines.size() + inserted.size());
  std::size_t next = 0;
  for (auto& line : lines) {
    while (next < inserted.size() && key(inserted[next]) <= line.start())
      out.push_back(DisplayLine{0, inserted[next++]});
    out.push_back(std::move(line));
  }
  while (next < inserted.size()) out.push_back(DisplayLine{0, inserted[next++]});
  renumber(out);
  return out;
}

}  // namespace

SpeakerLabel label(const base::UUID& voiceID, const TranscriptInput& input) {
  auto voice = std::find_if(input.voices.begin(), input.voices.end(), [&](const auto& v) { return v.id == voiceID; });
  bool found = voice != input.voices.end();
  // The order of these tests is the rule: the user wins over a chosen name, and a name over being
  // no participant. An empty name falls through, and a voice that is not listed ends as number 0.
  if (found && voice->isUser) return {SpeakerLabel::User{input.userName}};
  if (auto name = input.names.find(voiceID); name != input.names.end() && !name->second.empty())
    return {SpeakerLabel::Named{name->second}};
  if (input.notParticipants.contains(voiceID)) return {SpeakerLabel::NotParticipant{}};
  return {SpeakerLabel::Unnamed{found ? voice->number : 0}};
}

std::vector<RecordingDetails::Cut> cuts(const TranscriptInput& input) {
  std::vector<RecordingDetails::Cut> kept;
  // The bound is strict: with a length of 10, a cut at 9.5 is dropped and one at 9.4 stays.
  std::copy_if(input.cuts.begin(), input.cuts.end(), std::back_inserter(kept),
               [&](const auto& cut) { return cut.at.value < input.length - 0.5; });
  // afterCuts counts a prefix of this list, so the list must be in time order.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.at.value < b.at.value; });
  return kept;
}

std::vector<DisplayLine> wordLines(const TranscriptInput& input, bool joined) {
  auto pauses = cuts(input);
  auto items = buildItems(input, joined, pauses);

  std::vector<DisplayLine> out;
  std::size_t cursor = 0;
  for (auto& item : items) {
    while (cursor < item.afterCuts && cursor < pauses.size()) out.push_back(DisplayLine{0, pauses[cursor++]});
    std::visit([&](auto& content) { out.push_back(DisplayLine{0, std::move(content)}); }, item.content);
  }
  while (cursor < pauses.size()) out.push_back(DisplayLine{0, pauses[cursor++]});
  renumber(out);

  // Joins go in after the gaps, so a join at the same time as a gap stands before it.
  return placingJoins(input.joins, placingGaps(input.gaps, std::move(out)));
}

std::vector<DisplayLine> placingGaps(const std::vector<Transcript::Gap>& gaps, std::vector<DisplayLine> lines) {
  return placingByKey(gaps, std::move(lines), [](const Transcript::Gap& gap) { return gap.start.value; });
}

std::vector<DisplayLine> placingJoins(const std::vector<RecordingDetails::Join>& joins,
                                      std::vector<DisplayLine> lines) {
  return placingByKey(joins, std::move(lines), [](const RecordingDetails::Join& join) { return join.at.value; });
}

std::vector<DisplayLine> placing(const std::vector<RecordingDetails::Image>& images, std::vector<DisplayLine> lines) {
  std::vector<RecordingDetails::Image> timed;
  for (auto& image : RecordImages::ordered(images))
    if (image.time) timed.push_back(std::move(image));
  if (timed.empty()) return lines;

  // Each image follows the last turn line that starts at or before its time; -1 puts it first.
  std::vector<std::vector<RecordingDetails::Image>> after(lines.size());
  std::vector<RecordingDetails::Image> first;
  for (auto& image : timed) {
    std::ptrdiff_t anchor = -1;
    // Searching from the back finds the last matching turn. Other kinds of line are passed over,
    // so an image at 60 after a turn at 10 and a pause at 50 lands between the two.
    for (auto i = static_cast<std::ptrdiff_t>(lines.size()) - 1; i >= 0; --i) {
      if (auto turn = lines[static_cast<std::size_t>(i)].turn(); turn && turn->start <= image.time->value) {
        anchor = i;
        break;
      }
    }
    (anchor < 0 ? first : after[static_cast<std::size_t>(anchor)]).push_back(std::move(image));
  }

  std::vector<DisplayLine> out;
  for (auto& image : first) out.push_back(DisplayLine{0, std::move(image)});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out.push_back(std::move(lines[i]));
    for (auto& image : after[i]) out.push_back(DisplayLine{0, std::move(image)});
  }
  renumber(out);
  return out;
}

std::vector<DisplayLine> lines(const TranscriptInput& input, bool joined,
                               const std::vector<RecordingDetails::Image>& images) {
  return placing(images, wordLines(input, joined));
}

}  // namespace TranscriptRenderer
}  // namespace tallowmere

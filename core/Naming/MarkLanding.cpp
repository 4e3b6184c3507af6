/*
 * Finds the voice heard around each mark and turns these findings into proposals of who a voice
 * may be. compute first collects the speech of the voices that still need attention, then lands
 * the marks one by one through windowAround and landOne. The resulting voiceOfMark map has to be
 * complete before the later steps, since both the proposals per attendee and the list of unlanded
 * marks are read from it. Nothing is kept between calls.
 */
#include "core/Naming/MarkLanding.hpp"

#include <algorithm>

#include "core/Transcript/TranscriptionState.hpp"

namespace tallowmere::MarkLanding {
namespace {

using Mark = RecordingDetails::Mark;
using Attendee = RecordingDetails::Attendee;

struct Span {
  double start;
  double end;
};

struct Window {
  double start;
  double end;
};

// The look-around range, clipped to the recording and to the nearest cuts. With a mark at 10, a
// length of 100 and cuts at 7 and 11, the range 4 to 12 shrinks to 7 to 11. A cut exactly at the
// mark counts as lying before it.
Window windowAround(double at, double length, const std::vector<RecordingDetails::Cut>& cuts) {
  const double earliest = std::max(0.0, at - lookBack);
  const double latest = std::min(length, at + lookAhead);
  Window window{earliest, latest};
  for (const auto& cut : cuts) {
    const double c = cut.at.value;
    if (earliest <= c && c <= at) window.start = std::max(window.start, c);
    if (at < c && c < latest) window.end = std::min(window.end, c);
  }
  // A mark far beyond the end would give a reversed window: at 110 with length 100 it runs from
  // 104 to 100. Raising the end to the start makes it empty, so nothing lands.
  window.end = std::max(window.start, window.end);
  return window;
}

struct Candidate {
  base::UUID voice;
  double overlap = 0;
  double firstStart = 0;
};

// Adds up the speech of each voice inside the window and takes the largest sum. For the window 4
// to 12, spans 3 to 6 and 10 to 11 give 2 + 1 = 3, with 4 as the first start. Ties go to the
// earlier first start, then to the voice listed first.
std::optional<base::UUID> landOne(const Window& window, const std::vector<base::UUID>& voices,
                                  const std::map<base::UUID, std::vector<Span>>& spans) {
  std::optional<Candidate> best;
  for (const base::UUID& voice : voices) {
    Candidate candidate{voice};
    bool counted = false;
    if (auto found = spans.find(voice); found != spans.end()) {
      for (const Span& span : found->second) {
        const double from = std::max(span.start, window.start);
        const double piece = std::min(span.end, window.end) - from;
        if (piece <= 0) continue;
        candidate.overlap += piece;
        // The first piece has to set the value, because the default of 0 would win the minimum.
        candidate.firstStart = counted ? std::min(candidate.firstStart, from) : from;
        counted = true;
      }
    }
    if (!counted || candidate.overlap <= 0) continue;
    if (!best || candidate.overlap > best->overlap ||
        (candidate.overlap == best->overlap && candidate.firstStart < best->firstStart))
      best = candidate;
  }
  if (!best) return std::nullopt;
  return best->voice;
}

std::vector<Mark> marksOf(const std::vector<Mark>& marks, const base::UUID& attendee) {
  std::vector<Mark> own;
  for (const Mark& mark : marks)
    if (mark.attendeeID == attendee) own.push_back(mark);
  return own;
}

std::vector<Unlanded> unlandedList(const std::vector<Mark>& marks, const std::vector<Attendee>& attendees,
                                   const std::map<base::UUID, base::UUID>& landed) {
  std::vector<Unlanded> list;
  for (const Attendee& attendee : attendees) {
    const std::vector<Mark> own = marksOf(marks, attendee.id);
    const bool anyLanded =
        std::any_of(own.begin(), own.end(), [&](const Mark& mark) { return landed.contains(mark.id); });
    // One landed mark is enough to leave out the attendee's other marks, even those that found no
    // voice.
    if (own.empty() || anyLanded) continue;
    for (const Mark& mark : own) list.push_back({attendee.name, mark.at.value, mark.id});
  }
  std::stable_sort(list.begin(), list.end(), [](const Unlanded& a, const Unlanded& b) { return a.time < b.time; });
  return list;
}

}  // namespace

// Counts landed marks per voice. With marks at 5 and 40 on one voice and 3 and 50 on another, both
// count 2 and the second wins by its earlier mark.
std::optional<base::UUID> proposedVoice(const std::vector<Mark>& marks,
                                        const std::map<base::UUID, base::UUID>& landed) {
  struct Tally {
    int count = 0;
    double earliest = 0;
  };
  std::map<base::UUID, Tally> tallies;
  // The map is sorted by id, so this list keeps the order of first meeting; a full tie then goes
  // to the voice met first.
  std::vector<base::UUID> order;
  for (const Mark& mark : marks) {
    auto voice = landed.find(mark.id);
    if (voice == landed.end()) continue;
    auto [tally, isNew] = tallies.try_emplace(voice->second, Tally{0, mark.at.value});
    if (isNew) order.push_back(voice->second);
    tally->second.count += 1;
    tally->second.earliest = std::min(tally->second.earliest, mark.at.value);
  }
  std::optional<base::UUID> best;
  for (const base::UUID& voice : order) {
    const Tally& tally = tallies.at(voice);
    if (!best) {
      best = voice;
      continue;
    }
    const Tally& leader = tallies.at(*best);
    if (tally.count > leader.count || (tally.count == leader.count && tally.earliest < leader.earliest)) best = voice;
  }
  return best;
}

Landing compute(const std::vector<Mark>& marks, const std::vector<Attendee>& attendees,
                const TranscriptionResult& result, double length, const std::vector<RecordingDetails::Cut>& cuts) {
  std::vector<base::UUID> voices;
  for (const auto& voice : TranscriptionState::voicesNeedingAttention(result)) voices.push_back(voice.id);
  Landing landing;
  // No voice is left to land on, so the empty map makes every attendee with marks appear as
  // unlanded.
  if (voices.empty()) {
    landing.unlanded = unlandedList(marks, attendees, {});
    return landing;
  }

  std::map<base::UUID, std::vector<Span>> spans;
  // Speech of other voices is left out, so a mark made during it can still land on an eligible
  // voice nearby.
  for (const auto& voiced : result.segmentsInOrder())
    if (std::find(voices.begin(), voices.end(), voiced.voice.id) != voices.end())
      spans[voiced.voice.id].push_back({voiced.segment.start.value, voiced.segment.end.value});

  for (const Mark& mark : marks)
    if (auto voice = landOne(windowAround(mark.at.value, length, cuts), voices, spans))
      landing.voiceOfMark[mark.id] = *voice;

  std::map<base::UUID, double> firstAgreeing;
  for (const Attendee& attendee : attendees) {
    std::vector<Mark> own = marksOf(marks, attendee.id);
    // Puts the proposal's times in ascending order, which front() below and latestTime() rely on.
    std::stable_sort(own.begin(), own.end(), [](const Mark& a, const Mark& b) { return a.at < b.at; });
    const std::optional<base::UUID> voice = proposedVoice(own, landing.voiceOfMark);
    if (!voice) continue;
    PersonProposal proposal{attendee.id, attendee.name, {}};
    for (const Mark& mark : own) {
      auto landed = landing.voiceOfMark.find(mark.id);
      if (landed != landing.voiceOfMark.end() && landed->second == *voice) proposal.times.push_back(mark.at.value);
    }
    // `times` is not empty here, since the voice was chosen from these same marks. It must be read
    // before the proposal is moved away.
    firstAgreeing[attendee.id] = proposal.times.front();
    landing.byVoice[*voice].push_back(std::move(proposal));
  }
  for (auto& [voice, proposals] : landing.byVoice)
    std::stable_sort(proposals.begin(), proposals.end(), [&](const PersonProposal& a, const PersonProposal& b) {
      return firstAgreeing.at(a.attendeeID) < firstAgreeing.at(b.attendeeID);
    });

  landing.unlanded = unlandedList(marks, attendees, landing.voiceOfMark);
  return landing;
}

}  // namespace tallowmere::MarkLanding

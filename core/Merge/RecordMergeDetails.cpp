// The merged details: one time line, one list of attendees, one track per audio source, and the
// screen and camera videos laid end to end.
#include <algorithm>

#include "core/Formats/Attendees.hpp"
#include "core/Merge/RecordMerge.hpp"

namespace tallowmere::RecordMerge {
namespace {

using Details = RecordingDetails;

Seconds movedBy(const Seconds& value, double offset) { return Seconds(value.value + offset); }

// Works for any entry with an `at` time. Only `at` moves; a length or other field is copied as it
// is. Images keep their moment in an optional `time`, so details moves them itself.
template <typename Entry>
void appendMoved(std::vector<Entry>& into, const std::vector<Entry>& entries, double offset) {
  for (auto entry : entries) {
    entry.at = movedBy(entry.at, offset);
    into.push_back(std::move(entry));
  }
}

// The first present attendee of a name stands for every later present one of the same name.
void mergeAttendees(const std::vector<Source>& sources, Details& merged, std::map<base::UUID, base::UUID>& kept) {
  // Only present attendees enter this map. One who is not present is always listed separately and
  // never stands for a later one. `kept` ends up with an entry for every attendee id, pointing to
  // itself or to the one that stands for it.
  std::map<std::string, base::UUID> byName;
  for (const auto& source : sources) {
    for (const auto& attendee : source.details.attendees) {
      if (attendee.isPresent()) {
        auto key = Attendees::key(attendee.name);
        if (auto found = byName.find(key); found != byName.end()) {
          kept[attendee.id] = found->second;
          continue;
        }
        byName.emplace(key, attendee.id);
      }
      kept[attendee.id] = attendee.id;
      merged.attendees.push_back(attendee);
    }
  }
}

Details::Track mergedTrack(Details::Source audio, const std::vector<Source>& sources, const std::vector<double>& starts,
                           double total) {
  Details::Track track;
  track.source = audio;
  track.format = Details::AudioFormat::cafPCM16;
  track.sampleRate = sampleRate(audio, sources);
  track.channels = 1;
  // The track spans the whole merged record, even where a source has no such track; the loop fills
  // that stretch with a silence. With lengths 10, 5 and 8 s and none in the second, that is a
  // silence at 10 lasting 5 s.
  track.length = Seconds(total);
  double omittedLength = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const auto& tracks = sources[i].details.tracks;
    // The first track of this audio source counts, the same choice sampleRate makes.
    auto own = std::ranges::find_if(tracks, [&](const auto& t) { return t.source == audio; });
    if (own == tracks.end()) {
      track.silences.push_back({Seconds(starts[i]), sources[i].details.length, Details::Silence::Cause::mergedGap});
      continue;
    }
    appendMoved(track.silences, own->silences, starts[i]);
    // Silences a source left out of its list are carried on as a count and a summed length, since
    // they have no time to move.
    track.silencesOmittedCount += own->silencesOmittedCount;
    omittedLength += own->silencesOmittedLength.value;
    for (auto device : own->devices) {
      device.at = movedBy(device.at, starts[i]);
      device.reason = std::nullopt;
      track.devices.push_back(device);
    }
  }
  track.silencesOmittedLength = Seconds(omittedLength);
  return track;
}

// A screen or a camera video, laid end to end; none when no source kept one.
template <typename Video>
std::optional<Video> mergedVideo(const std::vector<Source>& sources, const std::vector<double>& starts, double total,
                                 std::optional<Video> Details::*which) {
  // `which` picks the screen or the camera, so one body serves both. A video that is described but
  // no longer kept counts as absent and becomes a gap.
  auto present = [&](const Source& s) { return (s.details.*which).has_value() && (s.details.*which)->isKept(); };
  auto templateSource = std::ranges::find_if(sources, present);
  if (templateSource == sources.end()) return std::nullopt;

  // The earliest kept video lends the fields not set below. Its bytes and off stretches must be
  // cleared first, because the loop adds every kept video's own, this one's included, and would
  // count them twice.
  Video merged = *(templateSource->details.*which);
  merged.length = Seconds(total);
  merged.removedAt = std::nullopt;
  merged.bytes = 0;
  merged.startedAt = Seconds();
  merged.offStretches.clear();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    double offset = starts[i];
    if (!present(sources[i])) {
      merged.offStretches.push_back(
          {Seconds(offset), sources[i].details.length, Details::OffStretch::Cause::mergedGap});
      continue;
    }
    const Video& own = *(sources[i].details.*which);
    merged.bytes += own.bytes;
    // Only a video at the very start of the line sets startedAt. For a later one the wait before
    // its first picture becomes an off stretch: a source at 1.5 s whose video starts at 0.3 s
    // gives one at 1.5 lasting 0.3 s.
    if (offset == 0) merged.startedAt = own.startedAt;
    if (offset != 0 && own.startedAt.value > 0) {
      merged.offStretches.push_back({Seconds(offset), own.startedAt, Details::OffStretch::Cause::mergedGap});
    }
    appendMoved(merged.offStretches, own.offStretches, offset);
  }
  return merged;
}

// The result's engine goes before the transcript's; a source with neither has none.
std::optional<std::string> engineOf(const Source& source) {
  if (source.result) return std::string(base::toText(source.result->engine));
  if (source.transcript) return std::string(base::toText(source.transcript->run.engine));
  return std::nullopt;
}

}  // namespace

RecordingDetails details(const std::vector<Source>& given, const base::UUID& id, const Timestamp& now,
                         const std::map<base::UUID, base::UUID>& imageIDs,
                         const std::map<base::UUID, std::string>& imageFileNames) {
  auto sources = ordered(given);
  auto starts = offsets(sources);
  double total = totalLength(sources);
  // front() on an empty vector is undefined, so the caller must pass at least one source. The
  // earliest one gives the merged record its start and title.
  const Details& first = sources.front().details;

  Details merged;
  merged.id = id;
  merged.createdAt = now;
  merged.updatedAt = now;
  merged.startedAt = first.startedAt;
  merged.state = Details::State::finished;
  merged.endReason = Details::EndReason::finished;
  merged.length = Seconds(total);
  merged.title = first.title;

  // Must be filled before the loop below, where marks look up the attendee who now stands for
  // theirs.
  std::map<base::UUID, base::UUID> attendeeMap;
  mergeAttendees(sources, merged, attendeeMap);

  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Details& own = sources[i].details;
    double offset = starts[i];
    for (auto mark : own.marks) {
      mark.at = movedBy(mark.at, offset);
      // A mark whose attendee is not in the map keeps the id it has.
      if (auto kept = attendeeMap.find(mark.attendeeID); kept != attendeeMap.end()) mark.attendeeID = kept->second;
      merged.marks.push_back(mark);
    }
    appendMoved(merged.cuts, own.cuts, offset);
    appendMoved(merged.sourceSwitches, own.sourceSwitches, offset);
    appendMoved(merged.systemEvents, own.systemEvents, offset);
    appendMoved(merged.errors, own.errors, offset);
    appendMoved(merged.extensions, own.extensions, offset);
    merged.screenshotsRead += own.screenshotsRead;
    merged.attendeesFromScreenshots += own.attendeesFromScreenshots;
    // One source that came from a file makes the whole merged record count as one, and the
    // earliest `file` entry is the one kept.
    if (own.source == Details::Origin::file) merged.source = Details::Origin::file;
    if (!merged.file && own.file) merged.file = own.file;
    for (auto image : own.images) {
      // The id must change before the file name is looked up, as imageFileNames is keyed by the
      // new id. An image missing from the maps keeps its old id and name.
      if (auto newID = imageIDs.find(image.id); newID != imageIDs.end()) image.id = newID->second;
      if (auto name = imageFileNames.find(image.id); name != imageFileNames.end()) image.fileName = name->second;
      if (image.time) image.time = movedBy(*image.time, offset);
      merged.images.push_back(image);
    }
  }
  for (auto audio : trackSources(sources)) merged.tracks.push_back(mergedTrack(audio, sources, starts, total));
  // The first source starts at offset 0, so its values hold on the merged line without moving.
  merged.firstSoundOffset = first.firstSoundOffset;
  merged.sourcesAtStart = first.sourcesAtStart;
  merged.screen = mergedVideo(sources, starts, total, &Details::screen);
  merged.camera = mergedVideo(sources, starts, total, &Details::camera);

  // A source's own joins (from an earlier merge) are not carried over.
  merged.joins.emplace();
  // Starts at 1 because a join is the boundary before a source: three sources give two joins, and
  // a single one leaves a list that is present but empty.
  for (std::size_t i = 1; i < sources.size(); ++i) {
    const Details& own = sources[i].details;
    merged.joins->push_back({Seconds(starts[i]), own.title, own.startedAt, engineOf(sources[i])});
  }
  return merged;
}

}  // namespace tallowmere::RecordMerge

#include "core/Recordings/UnstartedRecord.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "base/Files.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Recordings/Trash.hpp"

namespace tallowmere::UnstartedRecord {
namespace {

using Path = std::filesystem::path;

bool isUnstartedTrackName(std::string_view name) {
  return name == trackFileName(RecordingDetails::Source::microphone) ||
         name == trackFileName(RecordingDetails::Source::system);
}

// "details.json" and the earlier versions a format upgrade keeps beside it ("details.v2.json").
bool isUnstartedDetailsName(std::string_view name) {
  if (name == DetailsStore::fileName) return true;
  constexpr std::string_view front = "details.v", back = ".json";
  if (!name.starts_with(front) || !name.ends_with(back) || name.size() <= front.size() + back.size()) return false;
  const auto digits = name.substr(front.size(), name.size() - front.size() - back.size());
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// A plain file of at most a track header: the start made it, no audio reached it.
bool trackHoldsNoAudio(const Path& track) {
  struct stat info {};
  return ::lstat(track.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= CAFWriter::headerSize;
}

bool isUnstartedPlainFile(const Path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool detailsLookUnstarted(const RecordingDetails& d) {
  if (d.source != RecordingDetails::Origin::recorded || d.received) return false;
  if (d.state == RecordingDetails::State::recording) return true;
  // What recovery made of such a folder before it knew better: finished, 0 s, no track.
  return d.state == RecordingDetails::State::finished && d.endReason == RecordingDetails::EndReason::recovered &&
         d.tracks.empty() && d.length.value == 0 && !d.screen && !d.camera && d.images.empty();
}

}  // namespace

bool isEmptyRecordFolder(const Path& folder) {
  if (!RecordingFolderName::startTime(folder.filename().string())) return false;
  const auto names = base::files::listFolder(folder);
  return names && names->empty();
}

bool holdsNothingRecorded(const Path& folder, const RecordingDetails& details) {
  if (!detailsLookUnstarted(details)) return false;
  // Details that list their tracks while neither track file is there are no start cut short: the
  // walk leaves such a recording as it is, and so does this.
  if (details.state == RecordingDetails::State::recording && !details.tracks.empty() &&
      !isUnstartedPlainFile(folder / trackFileName(RecordingDetails::Source::microphone)) &&
      !isUnstartedPlainFile(folder / trackFileName(RecordingDetails::Source::system)))
    return false;
  for (const auto& track : details.tracks)
    if (track.length.value > 0) return false;
  const auto names = base::files::listFolder(folder);
  if (!names) return false;
  for (const auto& name : *names) {
    if (isUnstartedTrackName(name) ? !trackHoldsNoAudio(folder / name)
                                   : !(isUnstartedDetailsName(name) && isUnstartedPlainFile(folder / name)))
      return false;
  }
  return true;
}

bool takeAway(const Path& folder, Trash* trash) {
  // An empty folder is nothing to restore: it is removed, not put in the trash.
  if (::rmdir(folder.c_str()) == 0) return true;
  if (trash && trash->trash(folder)) return true;
  const auto names = base::files::listFolder(folder);
  if (!names) return false;
  for (const auto& name : *names)
    if (isUnstartedTrackName(name) || isUnstartedDetailsName(name)) (void)base::files::removeItem(folder / name);
  // Only an empty folder goes: whatever else is in it now stays, with the folder.
  return ::rmdir(folder.c_str()) == 0;
}

}  // namespace tallowmere::UnstartedRecord

#pragma once

#include <filesystem>

#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

class Trash;

// What a recording whose start was cut short leaves in its record folder before any audio was
// written: nothing at all (a kill during the first details write), or its first details with
// at most the tracks' headers. Such a folder is no record: a scan takes it away rather than
// listing a record of nothing.
namespace UnstartedRecord {

// A folder named as record folders are that holds nothing.
bool isEmptyRecordFolder(const std::filesystem::path& folder);

// Details of a recording that never wrote audio, in a folder holding nothing else: interrupted
// while recording (or finished as such by an earlier version, at 0 s with no track listed),
// every track file no longer than its header, no movie and no file of any other name. Imported
// and received records are never taken for one, nor details still recording that list tracks
// none of whose files is there (the walk leaves those as they are).
bool holdsNothingRecorded(const std::filesystem::path& folder, const RecordingDetails& details);

// Removes the folder when it is empty, else moves it to the trash when there is one and it can,
// else removes the files `holdsNothingRecorded` allows and then the folder if that left it
// empty. True when it is gone.
bool takeAway(const std::filesystem::path& folder, Trash* trash);

}  // namespace UnstartedRecord
}  // namespace tallowmere

#pragma once

#include <filesystem>

namespace tallowmere::testsupport {

// Removes a test's folder that a writer on another thread may still add to for a moment after the
// test let go of everything (the kept log's last line, written as its queue drains, lands as a
// temporary file and a rename). Tries again until one removal finds nothing arriving; answers
// whether the folder is gone within the generous limit of `eventually`.
bool removeOnceQuiet(const std::filesystem::path& folder);

}  // namespace tallowmere::testsupport

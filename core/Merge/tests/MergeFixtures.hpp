#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Merge/FFmpegVideoJoiner.hpp"
#include "core/Merge/MergeRecovery.hpp"
#include "core/Merge/RecordMerge.hpp"
#include "core/Recordings/Trash.hpp"

namespace tallowmere::mergetest {

namespace fs = std::filesystem;

// 2026-03-04 09:00:00 UTC, and so many seconds later.
inline Timestamp at(double secondsAfterNine) {
  return Timestamp{1'772'614'800'000 + std::int64_t(secondsAfterNine * 1000), 0};
}

inline RecordingDetails::Track track(RecordingDetails::Source source, std::int64_t rate, double length) {
  RecordingDetails::Track t;
  t.source = source;
  t.sampleRate = rate;
  t.length = Seconds(length);
  return t;
}

// Finished details of a recording started `start` seconds after nine, lasting `length` seconds.
inline RecordingDetails details(double start, double length, std::vector<RecordingDetails::Track> tracks = {},
                                std::string title = "") {
  RecordingDetails d;
  d.id = base::UUID::random();
  d.createdAt = at(start);
  d.updatedAt = at(start + length);
  d.startedAt = at(start);
  d.state = RecordingDetails::State::finished;
  d.endReason = RecordingDetails::EndReason::finished;
  d.length = Seconds(length);
  d.title = std::move(title);
  d.tracks = std::move(tracks);
  d.sourcesAtStart = {RecordingDetails::Source::microphone};
  return d;
}

inline RecordMerge::Source source(RecordingDetails d) { return {std::move(d), std::nullopt, std::nullopt, {}}; }

// Writes a mono 16-bit track holding exactly these samples.
inline void writeTrack(const fs::path& file, double rate, const std::vector<std::int16_t>& samples) {
  auto writer = CAFWriter::create(file, rate);
  ASSERT_TRUE(writer);
  ASSERT_TRUE((*writer)->append(samples));
  ASSERT_TRUE((*writer)->finish());
}

// `count` samples counting up from `first`, so that any shift or loss shows.
inline std::vector<std::int16_t> ramp(std::int16_t first, std::size_t count) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = std::int16_t(first + std::int16_t(i % 20'000));
  return samples;
}

// The samples after a track's header, as they lie in the file.
inline std::vector<std::int16_t> samplesOf(const fs::path& file) {
  auto bytes = base::files::readFile(file);
  std::vector<std::int16_t> samples;
  if (!bytes) return samples;
  for (std::size_t i = CAFWriter::headerSize; i + 1 < bytes->size(); i += 2) {
    samples.push_back(std::int16_t(std::uint16_t((*bytes)[i]) | std::uint16_t((*bytes)[i + 1]) << 8));
  }
  return samples;
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "merge-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Moves items into a folder of its own and remembers what it was given.
class FolderTrash final : public Trash {
 public:
  explicit FolderTrash(fs::path into) : into_(std::move(into)) {}
  [[nodiscard]] base::files::FileResult<void> trash(const fs::path& item) override {
    given.push_back(item);
    fs::create_directories(into_);
    std::error_code error;
    fs::rename(item, into_ / (base::UUID::random().text() + "-" + item.filename().string()), error);
    if (error) return std::unexpected(base::files::FileError{error.value(), "trash", item.string()});
    return {};
  }
  std::vector<fs::path> given;

 private:
  fs::path into_;
};

// The store's rows of records: absent, live or retired.
class MemoryLedger final : public MergeLedger {
 public:
  std::optional<bool> isRetired(const base::UUID& id) override {
    auto found = retired.find(id);
    if (found == retired.end()) return std::nullopt;
    return found->second;
  }
  void retire(const std::vector<base::UUID>& ids) override {
    for (const auto& id : ids) retired[id] = true;
  }
  std::map<base::UUID, bool> retired;
};

// Every path under a folder, relative to it, sorted: what a test compares before and after.
inline std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) paths.push_back(fs::relative(entry.path(), root));
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace tallowmere::mergetest

#include "core/Transcript/ResultStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere::mergetest {

inline const base::UUID& userID() {
  static const base::UUID id = base::UUID::random();
  return id;
}

// A record folder: its details, a working result, and a microphone track of `samples` at `rate`
// when the details list one.
inline fs::path makeRecord(const fs::path& folder, const RecordingDetails& d, const std::vector<std::int16_t>& samples,
                           bool withResult = true) {
  fs::create_directories(folder);
  EXPECT_TRUE(DetailsStore::write(d, folder, userID()));
  for (const auto& t : d.tracks) writeTrack(folder / trackFileName(t.source), double(t.sampleRate), samples);
  if (withResult) {
    TranscriptionResult result;
    result.id = base::UUID::random();
    result.recordingID = d.id;
    result.state = TranscriptionResult::State::complete;
    EXPECT_TRUE(marlowgate::VersionedFile::write(result, folder / ResultStore::fileName,
                                                 FileKinds::transcriptionResult(), userID()));
  }
  return folder;
}

}  // namespace tallowmere::mergetest

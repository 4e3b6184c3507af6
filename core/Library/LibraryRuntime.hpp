#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Recordings/RecordingStore.hpp"
#include "core/Transcript/Transcript.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

class AppEnvironment;
class ExportLibrary;
class LibraryPlayer;
class MergeHost;
class RecordingFetch;

// What the library runs on: the environment and the main queue, a timer, the record player, the
// folders and their access holds, and the program's helpers for merges, whole exports and fetches
// of recording files. Main thread only.
class LibraryRuntime {
 public:
  virtual ~LibraryRuntime() = default;

  virtual const AppEnvironment& environment() const = 0;
  virtual base::MainQueue& mainQueue() const = 0;
  // Runs `action` on the main thread once `delay` has passed on a clock that goes on counting
  // while the computer sleeps.
  virtual void later(std::chrono::seconds delay, std::function<void()> action) = 0;

  virtual LibraryPlayer& player() = 0;
  virtual RecordingStore::FolderAccessHold holdAccess(const std::filesystem::path& path) = 0;
  // The folder's transcript; absent when there is none or it cannot be read.
  virtual std::optional<Transcript> readTranscript(const std::filesystem::path& folder) const = 0;
  // The locale whose collation puts names in order; "" for the program's default locale.
  virtual std::string collationLocale() const = 0;
  // The folders that hold records: the program's own and every recordings folder the person
  // added. Nothing outside them is ever moved to the Trash.
  virtual std::vector<std::filesystem::path> recordingsFolders() const = 0;

  // What a merge asks of the program; none where merges are not offered.
  virtual MergeHost* merges() { return nullptr; }
  // What an export of the whole library reads of it; none without a record store.
  virtual std::shared_ptr<ExportLibrary> exportLibrary() { return nullptr; }
  // The downloader of recording files only the service has; none while the person is not signed
  // in (and until recording-file sync exists).
  virtual std::shared_ptr<RecordingFetch> recordingFetch() { return nullptr; }
};

}  // namespace tallowmere

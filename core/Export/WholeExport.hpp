#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Export/ExportLibrary.hpp"
#include "core/Export/ExportManifest.hpp"
#include "core/Export/RecordingFetch.hpp"
#include "core/Export/WholeExportValues.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"

namespace tallowmere {

class DiskSpace;
struct TranscriptInput;

// One attempt at exporting the whole library into a new folder: one folder per record (its
// transcript as Markdown and, when asked, its recording files and images) and the manifest
// "Tallowmere export.json", written last. Made afresh for every plan and every run, never reused.
//
// Threads: `plan` and `run` block; call them from one worker thread at a time, never the main
// thread. `cancel` may be called from any thread at any time; the run notices it before the next
// record it would write.
class WholeExport {
 public:
  using Path = std::filesystem::path;
  using Now = std::function<std::chrono::system_clock::time_point()>;
  using Began = std::function<void(std::int64_t records)>;
  using Progress = std::function<void(const WholeExportProgress&)>;
  // Waits before a cut fetch is asked again; by default a wait that `cancel` ends early.
  using Wait = std::function<void(std::chrono::milliseconds)>;

  // A fetch cut short is asked again after 5 s, then after twice the wait before, as the
  // recording files' sync waits, up to this many tries of one file.
  static constexpr std::chrono::seconds firstFetchWait{5};
  static constexpr int fetchTries = 5;

  // One record of the library as the export sees it.
  struct Entry {
    RecordRow row;  // as read when the entries were made
    ExportManifest::State state = ExportManifest::State::complete;
    std::optional<ExportManifest::LeftOutReason> leftOut;  // none: the record is to be written
  };

  struct Settings {
    std::string userName;  // where a transcript names its user; empty when none is set
    base::UUID userID;     // written into the manifest's envelope
    std::string appVersion;
    std::optional<Path> downloadsRoot;  // copies fetched from the service; none when there is none
  };

  WholeExport(std::shared_ptr<ExportLibrary> library, Settings settings, std::shared_ptr<const DiskSpace> disk, Now now,
              Wait wait = nullptr);

  void cancel();
  bool isCancelled() const { return cancelled_.load(); }

  // Every live record, oldest start first (equal starts by the id's text), with its manifest state.
  std::vector<Entry> entries();
  // The record's recording files here: in its folder, or else a downloaded copy, by
  // `recordingNames` order.
  std::vector<Path> localRecordingFiles(const Entry& entry);
  // The record's recording files made on another computer that are not here.
  std::vector<RecordingFileRow> elsewhere(const Entry& entry);
  // Those of `elsewhere` that the service can give.
  std::vector<RecordingFileRow> awayFiles(const Entry& entry);
  WholeExportPlan plan();

  // The export itself (see WholeExportRun.cpp). `fetch` may be null (not signed in, or recordings
  // not asked for). `began` and `progress` are called from this thread, and during a fetch from the
  // downloader's.
  WholeExportOutcome run(const Path& into, bool includeRecordings, RecordingFetch* fetch, const Began& began,
                         std::optional<std::chrono::milliseconds> pauseBeforeEach, const Progress& progress);

  // The names under which a record folder can hold recordings: its audio tracks by its details'
  // sources (microphone and system when they cannot be read), then "screen.mp4" and "camera.mp4".
  static std::vector<std::string> recordingNames(const Path& folder);
  // Whether the folder can receive an export: nothing there yet, or a folder holding nothing but
  // ".DS_Store".
  static bool isEmptyOrNew(const Path& folder);
  // The speakers of a transcript as its Markdown shows them, each once, in order of first
  // appearance; those marked as not taking part are left out.
  static std::vector<std::string> people(const TranscriptInput& input);
  // The expected size of a recording file: its size, else the service's, else 0.
  static std::int64_t expectedSize(const RecordingFileRow& row);

 private:
  struct Written {
    ExportManifest::Record record;
    bool lacking = false;  // recordings were asked for and one is still not here
  };
  using DownloadProgress = std::function<void(const std::optional<WholeExportProgress::Downloading>&)>;

  std::expected<Written, WholeExportStop> write(const Entry& entry, const Path& into, bool includeRecordings,
                                                RecordingFetch* fetch, std::set<std::string>& names,
                                                const DownloadProgress& progress);
  void fetchAway(const Entry& entry, RecordingFetch& fetch, bool& downloaded, const DownloadProgress& progress);
  // Fetches one file, asking again after a cut as long as the network is not taken to be down.
  // `cut` is told of each wait before the file is asked for again.
  RecordingFetchOutcome fetchWithRetries(RecordingFetch& fetch, const RecordingFileRow& row,
                                         const std::set<base::UUID>& keep, const std::function<void(double)>& progress,
                                         const std::function<void(std::chrono::seconds)>& cut);
  void waitOrCancel(std::chrono::milliseconds wait);
  static std::string folderName(const RecordRow& row, const Path& into, std::set<std::string>& names);
  bool isGone(const Entry& entry);
  marlowgate::Timestamp stamp() const;

  std::shared_ptr<ExportLibrary> library_;
  Settings settings_;
  std::shared_ptr<const DiskSpace> disk_;
  Now now_;
  std::atomic<bool> cancelled_{false};
  Wait wait_;
  std::mutex waitLock_;
  std::condition_variable cancelledWhileWaiting_;
  // A file was given up after all its tries: later cuts are not waited for until a fetch succeeds.
  bool networkDown_ = false;
};

}  // namespace tallowmere

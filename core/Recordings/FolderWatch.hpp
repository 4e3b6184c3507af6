#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/EnumText.hpp"
#include "base/SerialQueue.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Recordings/WatchedFolder.hpp"

namespace tallowmere {

class OwnWrites;

// The file-system events under some folders, as the platform reports them (inotify on Linux).
class FolderEventStream {
 public:
  struct Event {
    std::string path;  // absolute
    bool isDirectory = false;
    // The platform lost events: whatever happened must be found by scanning again.
    bool overflowed = false;
    bool operator==(const Event&) const = default;
  };
  using Batch = std::vector<Event>;
  using Deliver = std::function<void(const Batch&)>;

  virtual ~FolderEventStream() = default;
  // Reports changes anywhere below each root, in batches, through `post` (which hands the work to
  // the watch's queue). False when nothing can be watched.
  virtual bool start(const std::vector<std::filesystem::path>& roots, std::function<void(Batch)> post) = 0;
  // No batch is posted once it returns.
  virtual void stop() = 0;
};

// Follows the recording folders for changes other programs make, and after a quiet period hands
// its owner the counts of what changed, so that the owner scans again. It ignores what cannot
// matter: hidden and temporary files (the program's own atomic writes among them), kept copies of
// older documents, record folders being written now, and documents the program wrote itself in
// the last seconds (`OwnWrites`). Only three things wake it: a folder appearing or disappearing
// directly in a recordings folder, a change of one of the three documents of a record folder that
// the program did not just write, and lost events.
//
// All state lives on its queue "app.tallowmere.folder-watch"; `onChange` is called there, and the
// stream is started there too, never on the thread that makes the watch.
class FolderWatch {
 public:
  using Folder = WatchedFolder;
  enum class Kind { recordingDetails, transcriptionResult, transcript, audio, enginePart, voiceClip, keptLog, other };

  struct Change {
    std::map<Kind, std::int64_t> counts;
    std::int64_t count(Kind kind) const;
    bool operator==(const Change&) const = default;
  };

  // Runs `work` once, `seconds` later, on any thread, and never once the watch is gone. Empty: the
  // watch's own queue waits out the quiet period.
  using Schedule = std::function<void(double seconds, std::function<void()> work)>;

  FolderWatch(std::vector<Folder> folders, std::shared_ptr<FolderAccess> access, double debounce,
              std::shared_ptr<OwnWrites> ownWrites, std::function<void(const Change&)> onChange,
              std::unique_ptr<FolderEventStream> stream, Schedule schedule = {});
  ~FolderWatch();  // as `stop`
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  const std::vector<Folder>& folders() const { return folders_; }
  // The record folders being written now; changes inside them are not reported.
  void setBusy(const std::vector<std::filesystem::path>& recordFolders);
  // Cancels a pending report, stops the stream and ends folder access. Not from the watch's queue.
  void stop();
  // Returns once the work already due on the watch's queue has run (not a report still waiting
  // out its quiet period). Not from the watch's queue.
  void waitUntilIdle();

  // What one changed path is, and whether it wakes the watch; nothing when it is ignored.
  struct Classified {
    Kind kind;
    bool wakes;
    bool operator==(const Classified&) const = default;
  };
  std::optional<Classified> classify(const std::string& path, bool isDirectory) const;  // on the queue
  // "details.v8.json": the kept older version of a document.
  static bool isKeptCopy(std::string_view fileName);
  // The path with links resolved as far as it exists.
  static std::string normalised(const std::filesystem::path& path);

 private:
  void receive(const FolderEventStream::Batch& batch);
  void report(std::uint64_t generation);

  const std::vector<Folder> folders_;
  const std::shared_ptr<FolderAccess> access_;
  const std::shared_ptr<OwnWrites> ownWrites_;
  const double debounce_;
  const std::function<void(const Change&)> onChange_;
  const Schedule schedule_;
  const std::vector<std::string> roots_;

  // Only on the queue:
  std::unique_ptr<FolderEventStream> stream_;
  std::vector<std::filesystem::path> held_;
  std::set<std::string> busy_;
  Change gathered_;
  bool wakes_ = false;
  std::uint64_t pendingGeneration_ = 0;  // a scheduled report runs only while this is its number
  bool stopped_ = false;

  base::SerialQueue queue_{"app.tallowmere.folder-watch"};  // last: stops first
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::FolderWatch::Kind> {
  using E = tallowmere::FolderWatch::Kind;
  static constexpr auto cases =
      std::to_array<std::pair<E, std::string_view>>({{E::recordingDetails, "recording-details"},
                                                     {E::transcriptionResult, "transcription-result"},
                                                     {E::transcript, "transcript"},
                                                     {E::audio, "audio"},
                                                     {E::enginePart, "engine_part"},
                                                     {E::voiceClip, "voice_clip"},
                                                     {E::keptLog, "kept_log"},
                                                     {E::other, "other"}});
};

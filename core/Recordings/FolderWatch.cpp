/*
 * Sorts file-system events into kinds, adds up their counts and hands the sum to the owner after a
 * quiet period. Batches from the stream are passed to the serial queue, where `receive` classifies
 * each event against the resolved roots and schedules a report, and `report` delivers the counts
 * and starts afresh. A generation number, raised by each batch that leaves a report due and by
 * `stop`, makes reports scheduled earlier do nothing.
 */
#include "core/Recordings/FolderWatch.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <chrono>

#include "core/Formats/OwnWrites.hpp"

namespace tallowmere {

namespace {

std::vector<std::string> pieces(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    // Empty pieces are dropped: "a//b" gives "a" and "b", and separators alone give nothing.
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Letters that are numbers in any script count, as they do for the kept copies of other programs.
bool isAllNumeric(std::string_view text) {
  if (text.empty()) return false;
  std::int32_t offset = 0;
  auto length = static_cast<std::int32_t>(text.size());
  while (offset < length) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, length, c);
    // `U8_NEXT` gives a negative value for malformed UTF-8, so a name with broken bytes is no
    // number.
    if (c < 0) return false;
    auto type = u_charType(c);
    if (type != U_DECIMAL_DIGIT_NUMBER && type != U_LETTER_NUMBER && type != U_OTHER_NUMBER) return false;
  }
  return true;
}

std::vector<std::string> normalisedRoots(const std::vector<WatchedFolder>& folders) {
  std::vector<std::string> roots;
  for (const auto& folder : folders) roots.push_back(FolderWatch::normalised(folder.url));
  return roots;
}

}  // namespace

std::int64_t FolderWatch::Change::count(Kind kind) const {
  auto found = counts.find(kind);
  return found == counts.end() ? 0 : found->second;
}

std::string FolderWatch::normalised(const std::filesystem::path& path) {
  std::error_code error;
  auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
  if (error) resolved = std::filesystem::absolute(path).lexically_normal();
  // Trailing slashes go because `classify` expects the separator right after a root and looks up
  // busy folders as root, "/" and name. The root "/" itself stays.
  auto text = resolved.string();
  while (text.size() > 1 && text.ends_with('/')) text.pop_back();
  return text;
}

bool FolderWatch::isKeptCopy(std::string_view fileName) {
  auto parts = pieces(fileName, '.');
  // "details.v8.json" splits into "details", "v8" and "json" and is a kept copy; "v8.json" has
  // only two pieces and is not, nor is "details.v.json", which has no number.
  if (parts.size() < 3 || parts.back() != "json") return false;
  const auto& version = parts[parts.size() - 2];
  return version.size() > 1 && version.front() == 'v' && isAllNumeric(std::string_view(version).substr(1));
}

// Members are initialised in the order the header declares them, so `roots_` is computed after
// `folders_` has been filled.
FolderWatch::FolderWatch(std::vector<Folder> folders, std::shared_ptr<FolderAccess> access, double debounce,
                         std::shared_ptr<OwnWrites> ownWrites, std::function<void(const Change&)> onChange,
                         std::unique_ptr<FolderEventStream> stream, Schedule schedule)
    : folders_(std::move(folders)),
      access_(std::move(access)),
      ownWrites_(std::move(ownWrites)),
      debounce_(debounce),
      onChange_(std::move(onChange)),
      schedule_(std::move(schedule)),
      roots_(normalisedRoots(folders_)),
      stream_(std::move(stream)) {
  for (const auto& folder : folders_) {
    // Only folders whose access really started are noted, so that `stop` ends exactly what was
    // begun here.
    if (folder.isChosen && access_ && access_->startAccess(folder.url)) held_.push_back(folder.url);
  }
  if (roots_.empty() || !stream_) {
    stream_.reset();
    return;
  }
  // Started on the queue: a stream may take a while to set up over a large library, and the
  // watch is asked for on the main thread. Watched under their resolved paths, so that events
  // name the paths the roots are compared in.
  queue_.async([this] {
    // A `stop` that got onto the queue first has already reset `stream_`, which would be null
    // below.
    if (stopped_) return;
    std::vector<std::filesystem::path> paths(roots_.begin(), roots_.end());
    bool started = stream_->start(paths, [this](FolderEventStream::Batch batch) {
      queue_.async([this, batch = std::move(batch)] { receive(batch); });
    });
    if (!started) stream_.reset();
  });
}

FolderWatch::~FolderWatch() {
  // `stop` runs its work on the queue and waits for it, so the queue may be shut down only
  // afterwards.
  stop();
  queue_.shutdown();
}

void FolderWatch::setBusy(const std::vector<std::filesystem::path>& recordFolders) {
  std::set<std::string> busy;
  // Resolved like the roots, so that the paths `classify` builds match. Each call replaces the
  // whole set; an empty list ends all busy folders.
  for (const auto& folder : recordFolders) busy.insert(normalised(folder));
  queue_.async([this, busy = std::move(busy)] { busy_ = busy; });
}

void FolderWatch::stop() {
  queue_.sync([this] {
    // The destructor stops again after an explicit `stop`; this keeps access from being ended
    // twice.
    if (stopped_) return;
    stopped_ = true;
    ++pendingGeneration_;  // cancels a scheduled report
    if (stream_) stream_->stop();
    stream_.reset();
    for (const auto& location : held_) access_->stopAccess(location);
    held_.clear();
  });
}

void FolderWatch::waitUntilIdle() {
  queue_.sync([] {});
}

std::optional<FolderWatch::Classified> FolderWatch::classify(const std::string& path, bool isDirectory) const {
  const std::string* root = nullptr;
  for (const auto& candidate : roots_) {
    // The separator check keeps a root "/a/rec" from claiming "/a/rec2/x", which also starts with
    // it. The root itself is not below itself and matches nothing.
    if (path.size() > candidate.size() + 1 && path.starts_with(candidate) && path[candidate.size()] == '/') {
      root = &candidate;
      break;
    }
  }
  if (!root) return std::nullopt;
  auto parts = pieces(std::string_view(path).substr(root->size() + 1), '/');
  if (parts.empty()) return std::nullopt;
  const auto& recordFolder = parts.front();
  if (recordFolder.starts_with('.')) return std::nullopt;
  if (busy_.contains(*root + "/" + recordFolder)) return std::nullopt;
  // Directly in a recordings folder only folders matter; a loose file there is ignored.
  if (parts.size() == 1) {
    if (isDirectory) return Classified{Kind::other, true};
    return std::nullopt;
  }
  const auto& name = parts.back();
  // Hidden and temporary files: the program's own atomic writes go through ".name.tmp-XXXXXX".
  if (name.starts_with('.') || name.ends_with(".tmp") || name.find(".sb-") != std::string::npos || isKeptCopy(name))
    return std::nullopt;
  // Deeper down the first subfolder decides the kind, so a "details.json" inside "engine" counts
  // as an engine part and does not pass for the record's own document.
  if (parts.size() >= 3) {
    if (parts[1] == "engine") return Classified{Kind::enginePart, false};
    if (parts[1] == "voices") return Classified{Kind::voiceClip, false};
    return Classified{Kind::other, false};
  }
  // A document the program just wrote is still counted but does not wake the watch. Without
  // `ownWrites_` every document change wakes it.
  auto document = [&](Kind kind) { return Classified{kind, !(ownWrites_ && ownWrites_->contains(path))}; };
  if (name == "details.json") return document(Kind::recordingDetails);
  if (name == "transcription.json") return document(Kind::transcriptionResult);
  if (name == "record-transcript.json") return document(Kind::transcript);
  if (name == "kept-log.jsonl") return Classified{Kind::keptLog, false};
  if (name.ends_with(".caf") || name.ends_with(".mp4") || name.ends_with(".m4a")) return Classified{Kind::audio, false};
  return Classified{Kind::other, false};
}

void FolderWatch::receive(const FolderEventStream::Batch& batch) {
  // A batch queued before `stop` can still run after it and is dropped here.
  if (stopped_) return;
  for (const auto& event : batch) {
    if (event.overflowed) {
      ++gathered_.counts[Kind::other];
      wakes_ = true;
      continue;
    }
    auto classified = classify(event.path, event.isDirectory);
    if (!classified) continue;
    ++gathered_.counts[classified->kind];
    if (classified->wakes) wakes_ = true;
  }
  // `wakes_` stays set until the report, so later batches that wake nothing still add their counts
  // and push the report back.
  if (!wakes_) {
    gathered_ = {};  // counts of changes that wake nothing are dropped
    return;
  }
  auto generation = ++pendingGeneration_;  // each batch pushes the report back by a full debounce
  // With a debounce of 2 s and batches at 0 s and 1.5 s, the first report comes due at 2 s, finds
  // a newer generation and does nothing; the second runs at 3.5 s with the counts of both.
  auto due = [this, generation] { report(generation); };
  if (schedule_) {
    // The schedule may call back on any thread, so its work only passes the report on to the
    // queue.
    schedule_(debounce_, [this, due] { queue_.async(due); });
    return;
  }
  queue_.asyncAfter(std::chrono::duration_cast<base::SerialQueue::Duration>(std::chrono::duration<double>(debounce_)),
                    due);
}

void FolderWatch::report(std::uint64_t generation) {
  if (stopped_ || generation != pendingGeneration_) return;
  Change taken = std::move(gathered_);
  // A moved-from map is not guaranteed to be empty, so the counts are reset explicitly.
  gathered_ = {};
  wakes_ = false;
  onChange_(taken);
}

}  // namespace tallowmere

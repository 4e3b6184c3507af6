#include "core/Sync/RecordingFileFetch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <future>
#include <system_error>

#include "base/FileDescriptor.hpp"
#include "base/Files.hpp"
#include "core/Account/RecordingCipher.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/DownloadParts.hpp"
#include "core/Sync/RecordingFileColumns.hpp"
#include "core/Sync/RecordingFileNames.hpp"
#include "core/Sync/RecordingKindWord.hpp"
#include "core/Sync/SignedInCall.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using Column = RecordingFileColumns::Column;

// How a download that began can end short: a header or part that does not open (or does not add
// up), or anything else (the service, the disk).
enum class FetchFault { unreadable, failed };

// The temporary file, written through one handle and closed whichever way the fetch ends.
class PartialFile {
 public:
  // Anew, or (`resume`) going on after the bytes it already holds.
  PartialFile(const std::filesystem::path& path, bool resume)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | (resume ? O_APPEND : O_TRUNC) | O_CLOEXEC, 0644)) {
    if (fd_ < 0 || !resume) return;
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end > 0) written_ = begun_ = end;
  }
  ~PartialFile() { (void)close(); }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  bool isOpen() const { return fd_ >= 0; }
  bool append(base::ByteView bytes) {
    if (!base::writeAll(fd_, bytes.data(), bytes.size())) return false;
    written_ += static_cast<off_t>(bytes.size());
    return true;
  }
  // Starts the disk writing what was appended since the last call, without waiting for it. Left to
  // the end, a whole recording waited for the disk in `close` (most of a second for 512 MiB); begun
  // part by part it is written while the next part comes. Only a hint: the flush in `close`
  // decides, so a refusal here changes nothing.
  void startWriting() {
    if (fd_ < 0 || written_ == begun_) return;
    (void)::sync_file_range(fd_, begun_, written_ - begun_, SYNC_FILE_RANGE_WRITE);
    begun_ = written_;
  }
  // Flushed before it is named the copy, so a crash never leaves a copy with missing bytes.
  bool close() {
    if (fd_ < 0) return true;
    const bool synced = ::fdatasync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return synced && closed;
  }

 private:
  int fd_;
  off_t written_ = 0;  // bytes appended
  off_t begun_ = 0;    // bytes the disk was asked to write
};

// The row's count of parts done, written behind the download: each part's write runs on a
// short-lived thread while the next part comes, one at a time and in order, so the store's flush of
// the row (milliseconds, far more while the disk is busy) no longer holds the download up. A count
// is written only once its part is in the file, and the one before it is in the store by then.
class PartsDoneWrites {
 public:
  using Write = std::function<void(std::int64_t parts, const marlowgate::Timestamp& moment)>;
  explicit PartsDoneWrites(Write write) : write_(std::move(write)) {}
  ~PartsDoneWrites() { wait(); }
  PartsDoneWrites(const PartsDoneWrites&) = delete;
  PartsDoneWrites& operator=(const PartsDoneWrites&) = delete;

  // Waits for the count before, then begins writing this one.
  void write(std::int64_t parts, const marlowgate::Timestamp& moment) {
    wait();
    try {
      pending_ = std::async(std::launch::async, write_, parts, moment);
    } catch (const std::system_error&) {
      write_(parts, moment);  // no thread to be had: written here, as before
    }
  }
  // Every count begun is in the store: before any other write of the row.
  void wait() {
    if (pending_.valid()) pending_.get();
  }

 private:
  Write write_;
  std::future<void> pending_;
};

usage::DownloadReason usageReason(DownloadReason reason) {
  switch (reason) {
    case DownloadReason::play:
      return usage::DownloadReason::play;
    case DownloadReason::clip:
      return usage::DownloadReason::clip;
    case DownloadReason::export_:
      break;
  }
  return usage::DownloadReason::forExport;
}

bool isCandidate(const RecordingFileRow& row) {
  for (const auto& name : RecordingFileNames::candidates(row.kind))
    if (name == row.fileName) return true;
  return false;
}

}  // namespace

RecordingFileFetch::RecordingFileFetch(SyncSetup setup, DownloadedRecordings downloads)
    : setup_(std::move(setup)), downloads_(std::move(downloads)) {}

RecordingFetchOutcome RecordingFileFetch::fetch(const base::UUID& fileID, DownloadReason reason,
                                                const std::set<base::UUID>& keeping,
                                                const std::function<void(double)>& progress) {
  std::promise<RecordingFetchOutcome> promise;
  {
    std::unique_lock lock(mutex_);
    if (auto running = running_.find(fileID); running != running_.end()) {
      auto shared = running->second;
      lock.unlock();
      return shared.get();  // the library and the export may both want a file: one download
    }
    running_.emplace(fileID, promise.get_future().share());
  }
  const auto outcome = download(fileID, reason, keeping, progress);
  {
    std::lock_guard lock(mutex_);
    running_.erase(fileID);
  }
  promise.set_value(outcome);
  return outcome;
}

void RecordingFileFetch::sweep() {
  // Partial downloads without a record of their parts cannot be resumed: they go. The others stay
  // for the next fetch of their file, which checks every part before it keeps it.
  std::error_code error;
  std::vector<std::filesystem::path> partials;
  for (std::filesystem::recursive_directory_iterator walk(downloads_.root(), error), end; !error && walk != end;
       walk.increment(error))
    if (walk->is_regular_file(error) && walk->path().filename().string().ends_with(partialSuffix) &&
        !base::files::exists(DownloadParts::of(walk->path())))
      partials.push_back(walk->path());
  for (const auto& partial : partials) (void)base::files::removeItem(partial);

  const auto moment = setup_.now();
  for (auto row : setup_.store->sync().allRecordingFiles()) {
    if (row.state != RecordingFileState::downloading) continue;
    row.state = RecordingFileState::onService;
    row.source.reset();
    row.downloadedAt.reset();
    row.partsDone = 0;
    (void)RecordingFileColumns::write(*setup_.store, row,
                                      {Column::state, Column::source, Column::downloadedAt, Column::partsDone}, moment);
  }
}

RecordingFetchOutcome RecordingFileFetch::download(const base::UUID& fileID, DownloadReason reason,
                                                   const std::set<base::UUID>& keeping,
                                                   const std::function<void(double)>& progress) {
  auto& store = *setup_.store;
  auto read = store.sync().recordingFile(fileID);
  // Only fixed names of the file's kind ever become a path.
  if (!read || read->isOwn() || read->isDeleted || !isCandidate(*read)) return RecordingFetchOutcome::notOnService;
  RecordingFileRow row = *read;
  row.accountID = setup_.accountID;
  const RecordingBinding binding{setup_.accountID, row.recordID, row.id, std::string(base::toText(row.kind))};
  const auto place = *DownloadedRecordings::place(row, downloads_.root());
  const std::filesystem::path partial = place.string() + partialSuffix;
  PartsDoneWrites partsDone([&store, id = row.id](std::int64_t parts, const marlowgate::Timestamp& moment) {
    RecordingFileRow counted;
    counted.id = id;
    counted.partsDone = parts;
    (void)RecordingFileColumns::write(store, counted, {Column::partsDone}, moment);
  });
  auto write = [&](std::initializer_list<Column> columns) {
    partsDone.wait();
    (void)RecordingFileColumns::write(store, row, columns, setup_.now());
  };
  auto objectRow = [&] {
    return signedInCall<SyncObjectRow>(setup_.authorize, [&](const std::string& token) {
      return setup_.service->objects().object(token, row.kind, row.id);
    });
  };
  // A download that failed on the way keeps its whole parts for the next fetch; one that met bytes
  // that do not open keeps nothing.
  auto ended = [&](FetchFault fault) {
    const auto code = fault == FetchFault::unreadable ? ErrorCode::syncRecordingPartUnreadable
                                                      : ErrorCode::syncRecordingDownloadFailed;
    setup_.log->error(LogCategories::cloudSync, code);
    if (fault == FetchFault::unreadable) {
      (void)base::files::removeItem(partial);
      DownloadParts::remove(partial);
    }
    row.state = fault == FetchFault::unreadable ? RecordingFileState::unreadable : RecordingFileState::failed;
    row.lastCode = std::string(toText(code));
    write({Column::state, Column::lastCode});
    return fault == FetchFault::unreadable ? RecordingFetchOutcome::unreadable : RecordingFetchOutcome::failed;
  };

  auto object = objectRow();
  if (!object) return ended(FetchFault::failed);
  if (object->deletedAt || !object->downloadURL) return RecordingFetchOutcome::notOnService;
  std::string address = *object->downloadURL;

  (void)downloads_.makeRoom(keeping);
  const auto free = downloads_.freeBytes();
  row.objectSize = object->size;
  if (free && *free < object->size + freeMargin) {
    setup_.log->error(LogCategories::cloudSync, ErrorCode::syncNoSpaceForDownload);
    (void)base::files::removeItem(partial);
    DownloadParts::remove(partial);
    row.state = RecordingFileState::noRoom;
    row.lastCode = std::string(toText(ErrorCode::syncNoSpaceForDownload));
    write({Column::objectSize, Column::state, Column::lastCode});
    return RecordingFetchOutcome::noRoom;
  }
  row.state = RecordingFileState::downloading;
  row.partsDone = 0;
  write({Column::state, Column::partsDone, Column::objectSize});

  // One range of the object; an empty or short answer gets one fresh address and one more read.
  auto range = [&](ByteRange wanted) -> std::optional<base::Bytes> {
    auto bytes = setup_.service->recordings().getRange(address, wanted);
    if (bytes && *bytes) return std::move(**bytes);
    auto again = objectRow();
    if (!again || !again->downloadURL) return std::nullopt;
    bytes = setup_.service->recordings().getRange(*again->downloadURL, wanted);
    if (!bytes || !*bytes) return std::nullopt;
    address = *again->downloadURL;
    return std::move(**bytes);
  };

  auto head = range({0, RecordingCipher::headerCount});
  if (!head) return ended(FetchFault::failed);
  auto header = RecordingCipher::openHeader(*head, binding, setup_.accountKey);
  if (!header) return ended(FetchFault::unreadable);
  const auto count = header->partCount();
  const auto expected = RecordingCipher::objectSize(header->length, header->partSize);
  const auto most = row.kind == SyncObjectKind::audio ? mostAudioBytes : mostVideoBytes;
  if (!count || !expected || *expected != object->size || header->length > most) return ended(FetchFault::unreadable);

  if (!base::files::makeFolders(partial.parent_path())) return ended(FetchFault::failed);
  // The parts an earlier fetch of this very object left, checked against their digests.
  const auto kept = DownloadParts::kept(partial, *head, *count, [&](std::int64_t index) {
    return RecordingCipher::plainCount(index, header->length, header->partSize);
  });
  PartialFile file(partial, kept > 0);
  DownloadParts parts(partial, *head, kept);
  if (!file.isOpen() || !parts.isOpen()) return ended(FetchFault::failed);
  progress(double(kept) / double(*count));
  // Each part's range is asked for while the part before it is opened and written, one range at a
  // time and in order; one that is on its way when the fetch ends is waited for.
  auto ask = [&](std::int64_t index) -> std::future<std::optional<base::Bytes>> {
    const auto where = RecordingCipher::range(index, header->length, header->partSize);
    if (!where) return {};
    // Asked for here instead should no thread be had.
    return std::async(std::launch::async | std::launch::deferred, [&range, wanted = *where] { return range(wanted); });
  };
  std::future<std::optional<base::Bytes>> coming;
  if (kept + 1 <= *count) coming = ask(kept + 1);
  base::Bytes plain;
  for (std::int64_t index = kept + 1; index <= *count; ++index) {
    const auto plainCount = RecordingCipher::plainCount(index, header->length, header->partSize);
    if (!coming.valid() || !plainCount) return ended(FetchFault::unreadable);
    auto sealed = coming.get();
    if (!sealed) return ended(FetchFault::failed);
    if (index < *count) coming = ask(index + 1);
    const base::ByteView part(*sealed);
    plain.clear();
    if (part.size() != std::size_t(*plainCount + RecordingCipher::partOverhead) ||
        !AESGCM::openAppending(header->fileKey.view(), part.first(AESGCM::nonceCount), binding.partData(index, *count),
                               part.subspan(AESGCM::nonceCount, std::size_t(*plainCount)), part.last(AESGCM::tagCount),
                               plain))
      return ended(FetchFault::unreadable);
    if (!file.append(plain) || !parts.note(plain)) return ended(FetchFault::failed);
    row.partsDone = index;
    partsDone.write(index, setup_.now());
    file.startWriting();
    progress(double(index) / double(*count));
  }
  // One rename puts the copy in place over any older one: never a moment without a whole copy.
  if (!file.close() || ::rename(partial.c_str(), place.c_str()) != 0) return ended(FetchFault::failed);
  DownloadParts::remove(partial);

  row.state = RecordingFileState::downloaded;
  row.source = RecordingFileSource::downloaded;
  row.size = header->length;
  row.downloadedAt = setup_.now();
  row.lastCode.reset();
  write({Column::state, Column::source, Column::size, Column::downloadedAt, Column::lastCode, Column::accountID});
  if (auto kind = recordingKindWord(row.kind))
    setup_.record(events::recordingDownloaded(*kind, usage::recordingSizeBucket(header->length), usageReason(reason)));
  return RecordingFetchOutcome::downloaded;
}

}  // namespace tallowmere

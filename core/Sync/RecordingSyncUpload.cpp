// One recording file to the service: sealed part by part under a key of its own, two parts in
// flight while the next is sealed, resumable by the upload id its row keeps.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "base/FileDescriptor.hpp"
#include "core/Account/AESGCMSealer.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Sync/AskedAgainWhenCut.hpp"
#include "core/Sync/FileFactsCache.hpp"
#include "core/Sync/RecordingFileKey.hpp"
#include "core/Sync/RecordingKindWord.hpp"
#include "core/Sync/RecordingSync.hpp"

namespace tallowmere {

namespace {

// The open file, closed whichever way the send ends.
class UploadFile {
 public:
  explicit UploadFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~UploadFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  UploadFile(const UploadFile&) = delete;
  UploadFile& operator=(const UploadFile&) = delete;
  bool isOpen() const { return fd_ >= 0; }
  std::optional<std::int64_t> size() const {
    struct stat facts {};
    if (::fstat(fd_, &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(facts.st_size);
  }
  // Exactly `count` bytes from `offset` into `into`; fewer (the file shrank) is a corrupt read.
  base::files::FileResult<void> read(std::int64_t offset, std::int64_t count, std::uint8_t* into,
                                     const std::filesystem::path& path) const {
    const auto got = base::readAllAt(fd_, into, static_cast<std::size_t>(count), offset);
    if (!got) return std::unexpected(base::files::FileError{got.error().number, "read", path.string()});
    if (*got < static_cast<std::size_t>(count))
      return std::unexpected(base::files::FileError{EIO, "read", path.string()});
    return {};
  }

 private:
  int fd_;
};

// What a part is read and sealed by: small enough to stay in the cache between the two.
constexpr std::int64_t sealedBodySlice = std::int64_t{256} << 10;

bool refusedWith(const ServiceError& error, int status, const char* code) {
  const auto* refused = std::get_if<ServiceRefused>(&error);
  return refused && refused->status == status && (!code || refused->code == code);
}

// The parts on their way: a part sealed on the sync's queue joins a line that `putters` threads
// take from, each putting one part at a time, so that the next part is read and sealed while those
// before it are in flight. The bodies are `slots` rooms lent out in turn: one is free again once
// its part is answered. Every part that joined the line is put to its end.
class PartsInFlight {
 public:
  // Puts the body in `slot` to `url`: the service's refusal, or none when it took it.
  using Put = std::function<std::optional<ServiceError>(std::size_t slot, const std::string& url)>;

  PartsInFlight(Put put, std::size_t putters, std::size_t slots) : put_(std::move(put)) {
    for (std::size_t slot = 0; slot < slots; ++slot) free_.push_back(slot);
    for (std::size_t i = 0; i < putters; ++i) putters_.emplace_back([this] { putWhileLined(); });
  }
  ~PartsInFlight() { finish(); }
  PartsInFlight(const PartsInFlight&) = delete;
  PartsInFlight& operator=(const PartsInFlight&) = delete;

  // A room for the next part, once one is free.
  std::size_t freeSlot() {
    std::unique_lock held(mutex_);
    changed_.wait(held, [&] { return !free_.empty(); });
    const auto slot = free_.back();
    free_.pop_back();
    return slot;
  }
  void line(std::int64_t part, std::size_t slot, std::string url) {
    {
      std::lock_guard held(mutex_);
      lined_.push_back({part, slot, std::move(url)});
    }
    changed_.notify_all();
  }
  // The parts the service took since the last call.
  std::int64_t takeAcknowledged() {
    std::lock_guard held(mutex_);
    return std::exchange(acknowledged_, 0);
  }
  bool anyRefused() const {
    std::lock_guard held(mutex_);
    return !refusals_.empty();
  }
  // Waits until every part lined is answered.
  void finish() {
    {
      std::lock_guard held(mutex_);
      finishing_ = true;
    }
    changed_.notify_all();
    putters_.clear();
  }
  // The refusal of the earliest part refused, once finished.
  std::optional<ServiceError> firstRefusal() const {
    std::lock_guard held(mutex_);
    if (refusals_.empty()) return std::nullopt;
    return refusals_.begin()->second;
  }

 private:
  struct Lined {
    std::int64_t part = 0;
    std::size_t slot = 0;
    std::string url;
  };

  void putWhileLined() {
    std::unique_lock held(mutex_);
    while (true) {
      changed_.wait(held, [&] { return finishing_ || !lined_.empty(); });
      if (lined_.empty()) return;
      const auto next = std::move(lined_.front());
      lined_.pop_front();
      held.unlock();
      auto refusal = put_(next.slot, next.url);
      held.lock();
      if (refusal)
        refusals_.emplace(next.part, std::move(*refusal));
      else
        ++acknowledged_;
      free_.push_back(next.slot);
      changed_.notify_all();
    }
  }

  Put put_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Lined> lined_;
  std::vector<std::size_t> free_;
  std::int64_t acknowledged_ = 0;
  std::map<std::int64_t, ServiceError> refusals_;
  bool finishing_ = false;
  // Last, so that they stop before anything they touch goes.
  std::vector<std::jthread> putters_;
};

}  // namespace

struct RecordingSync::Upload {
  const UploadFile& file;
  std::filesystem::path path;
  std::int64_t size = 0;
  std::int64_t partCount = 0;
  std::vector<std::int64_t> bodySizes;
  RecordingBinding binding;
  SymmetricKey fileKey;
  // Each part held has its body's room and its sealer, kept from part to part.
  std::array<base::Bytes, RecordingSync::partsHeld> bodies;
  std::array<AESGCMSealer, RecordingSync::partsHeld> sealers;
  // The revision a commit of this upload took already, answered again in place of its parts.
  std::optional<std::int64_t> landed;
};

SyncResult<void> RecordingSync::send(const RecordingFileRow& row, std::int64_t files, std::int64_t later) {
  const auto& sync = setup_.syncSetup;
  const auto partSize = setup_.partSize;
  auto record = sync.store->record(row.recordID);
  if (!record) return {};
  const auto folder = record->folder();
  auto head = sync.files->head(folder / "details.json", FileFacts::Role::details);
  if (!head) return {};
  const auto path = folder / row.fileName;
  UploadFile file(path);
  if (!file.isOpen()) return {};
  // A size that cannot be read is no size: the file waits for the next pass rather than going as empty.
  const auto size = file.size();
  if (!size) return {};
  const auto partCount = RecordingCipher::partCount(*size, partSize);
  const auto bodySizes = RecordingCipher::uploadPartSizes(*size, partSize);
  const auto objectSize = RecordingCipher::objectSize(*size, partSize);
  if (!partCount || !bodySizes || !objectSize) return {};

  Upload upload{file,       path,
                *size,      *partCount,
                *bodySizes, RecordingBinding{sync.accountID, row.recordID, row.id, std::string(base::toText(row.kind))},
                {},         {},
                {},         {}};
  RecordingFileRow working = row;
  working.size = *size;

  // A file whose size changed since its upload began would mix parts of two versions: that upload
  // is given up and a new one begun.
  if (working.uploadID && row.size != *size) {
    auto aborted = signedInCallDone(sync.authorize, [&](const std::string& token) {
      return sync.service->recordings().abortUpload(token, *working.uploadID);
    });
    if (!aborted && !refusedWith(aborted.error(), 404, nullptr)) return sorted(aborted.error(), working);
    working.uploadID.reset();
    working.partsDone = 0;
    writeColumns(working, {Column::uploadID, Column::partsDone, Column::size});
  }
  if (!working.uploadID) {
    RecordingUpload request{row.kind,
                            row.id,
                            row.recordID,
                            head->updatedAt,
                            head->updatedAt,
                            row.kind == SyncObjectKind::audio ? "caf-pcm16" : "h264",
                            1,
                            *objectSize,
                            row.revision,
                            partSize};
    auto started = call<base::UUID>(
        [&](const std::string& token) { return sync.service->recordings().startRecordingUpload(token, request); });
    if (!started) return sorted(started.error(), working);
    working.uploadID = *started;
    working.partsDone = 0;
  }
  working.state = RecordingFileState::sending;
  writeColumns(working, {Column::state, Column::size, Column::uploadID, Column::partsDone});
  upload.fileKey = RecordingFileKey::derive(sync.accountKey, *working.uploadID, row.id);

  auto parts = sendParts(upload, working, files, later);
  if (!parts) return std::unexpected(parts.error());
  if (!*parts) return {};  // a refusal that marked the row

  // A commit whose answer was cut is asked again at once: one that landed answers the revision it took.
  auto revision = upload.landed ? ServiceResult<std::int64_t>(*upload.landed) : commit(*working.uploadID);
  if (!revision) return sorted(revision.error(), working);
  working.state = RecordingFileState::sent;
  working.revision = *revision;
  working.uploadID.reset();
  working.sentAt = sync.now();
  working.lastCode.reset();
  working.objectSize = *objectSize;
  working.partsDone = *partCount;
  writeColumns(working, {Column::state, Column::revision, Column::uploadID, Column::sentAt, Column::lastCode,
                         Column::objectSize, Column::partsDone, Column::size});
  if (auto kind = recordingKindWord(row.kind))
    sync.record(events::recordingSent(*kind, usage::recordingSizeBucket(*size)));
  return {};
}

ServiceResult<std::int64_t> RecordingSync::commit(const base::UUID& uploadID) {
  return call<std::int64_t>(
      [&](const std::string& token) { return setup_.syncSetup.service->objects().commitUpload(token, uploadID); });
}

SyncResult<void> RecordingSync::sealedBody(Upload& upload, std::int64_t part, std::size_t slot) const {
  const auto partSize = setup_.partSize;
  const auto offset = (part - 1) * partSize;
  const auto count = std::max<std::int64_t>(0, std::min(partSize, upload.size - offset));
  auto& body = upload.bodies[slot];
  auto& sealer = upload.sealers[slot];
  std::size_t at = 0;
  // The room is only resized, never cleared first: every byte of it is written below, and a part
  // of the same size as the last one costs no clearing at all.
  const auto header = part == 1 ? static_cast<std::size_t>(RecordingCipher::headerCount) : 0;
  body.resize(header + AESGCM::nonceCount + static_cast<std::size_t>(count) + AESGCM::tagCount);
  if (part == 1) {
    auto sealedHeader = RecordingCipher::sealHeader(upload.fileKey, upload.size, partSize, upload.binding,
                                                    setup_.syncSetup.accountKey, AESGCM::randomNonce());
    if (!sealedHeader || sealedHeader->size() != header) return std::unexpected(SyncStop::writeRefused);
    std::copy(sealedHeader->begin(), sealedHeader->end(), body.begin());
    at = header;
  }
  const auto nonce = AESGCM::randomNonce();
  std::copy(nonce.begin(), nonce.end(), body.begin() + static_cast<std::ptrdiff_t>(at));
  at += nonce.size();
  if (!sealer.begin(upload.fileKey.view(), nonce, upload.binding.partData(part, upload.partCount)))
    return std::unexpected(SyncStop::writeRefused);
  // Read and sealed a slice at a time, each sealed while it is still in the cache.
  for (std::int64_t done = 0; done < count;) {
    const auto slice = std::min<std::int64_t>(sealedBodySlice, count - done);
    std::uint8_t* bytes = body.data() + at + static_cast<std::size_t>(done);
    if (auto read = upload.file.read(offset + done, slice, bytes, upload.path); !read)
      return std::unexpected(read.error());
    if (!sealer.sealInPlace(bytes, static_cast<std::size_t>(slice))) return std::unexpected(SyncStop::writeRefused);
    done += slice;
  }
  if (!sealer.finish(body.data() + at + static_cast<std::size_t>(count)))
    return std::unexpected(SyncStop::writeRefused);
  return {};
}

SyncResult<bool> RecordingSync::sendParts(Upload& upload, RecordingFileRow& working, std::int64_t files,
                                          std::int64_t later) {
  const auto& sync = setup_.syncSetup;
  // A refusal the row's marks deal with ends the parts without ending the pass.
  auto refused = [&](const ServiceError& error) -> SyncResult<bool> {
    if (auto handled = sorted(error, working); !handled) return std::unexpected(handled.error());
    return false;
  };
  const auto partSize = setup_.partSize;
  const auto uploadID = *working.uploadID;
  auto held = call<std::vector<UploadedPart>>(
      [&](const std::string& token) { return sync.service->recordings().uploadedParts(token, uploadID); });
  // An upload gone may be one whose commit landed while its answer did not come back (a pass ended
  // by it): asked again, that commit answers the revision it took.
  if (!held && refusedWith(held.error(), 400, "sync.upload_missing"))
    if (auto landed = commit(uploadID)) {
      upload.landed = *landed;
      return true;
    }
  if (!held) return refused(held.error());
  // Only a part of this upload's count, held at exactly its expected size, is done.
  std::set<std::int64_t> done;
  for (const auto& part : *held)
    if (part.part >= 1 && part.part <= upload.partCount && part.size == upload.bodySizes[part.part - 1])
      done.insert(part.part);
  std::vector<std::int64_t> missing;
  for (std::int64_t part = 1; part <= upload.partCount; ++part)
    if (!done.contains(part)) missing.push_back(part);
  working.partsDone = static_cast<std::int64_t>(done.size());
  writeColumns(working, {Column::partsDone});

  // The count the row holds is only ever what the service acknowledged; it is written every few
  // parts and before any way out, each part's progress shown as it is acknowledged.
  std::int64_t countWritten = working.partsDone;
  auto writeCount = [&] {
    if (working.partsDone == countWritten) return;
    writeColumns(working, {Column::partsDone});
    countWritten = working.partsDone;
  };
  PartsInFlight flight(
      [&](std::size_t slot, const std::string& url) -> std::optional<ServiceError> {
        // Cut at the stop: a quit abandons a part under way rather than waiting for it; the
        // service acknowledged none of it, and the upload resumes from the parts it holds. Putting
        // the same sealed bytes again writes the same part: a cut answer with no stop asked for is
        // asked again.
        auto answer = askedAgainWhenCut(
            [&] { return sync.service->recordings().putPartUntilStopped(upload.bodies[slot], url, stop_); }, stop_);
        if (!answer) return answer.error();
        return std::nullopt;
      },
      std::size_t(partsAtOnce), std::size_t(partsHeld));
  auto noteAcknowledged = [&] {
    for (auto acknowledged = flight.takeAcknowledged(); acknowledged > 0; --acknowledged) {
      ++working.partsDone;
      const auto sent = std::min(partSize * working.partsDone, upload.size);
      const SyncStatus progress{SyncStatus::SendingRecordings{files, later + upload.size - sent}};
      report(progress, progress);
    }
    if (working.partsDone - countWritten >= partsPerCountWrite) writeCount();
  };

  // Each part is read and sealed here into a free body while the parts before it are put; the
  // first failure in part order ends the sealing, and the parts already sealed still go.
  std::optional<SyncFailure> sealing;
  std::optional<ServiceError> lookup;
  bool cut = false;
  auto ending = [&] { return sealing || lookup || cut || flight.anyRefused(); };
  for (std::size_t batch = 0; batch < missing.size() && !ending(); batch += addressBatch) {
    const auto end = std::min(missing.size(), batch + std::size_t(addressBatch));
    auto addresses = call<std::vector<UploadPartAddress>>([&](const std::string& token) {
      return sync.service->recordings().partAddresses(token, uploadID, missing[batch], missing[end - 1]);
    });
    noteAcknowledged();
    if (!addresses) {
      lookup = addresses.error();
      break;
    }
    std::map<std::int64_t, std::string> where;
    for (const auto& address : *addresses) where[address.part] = address.url;
    for (auto i = batch; i < end; ++i) {
      if ((cut = cancelled())) break;
      const auto slot = flight.freeSlot();
      noteAcknowledged();
      if (flight.anyRefused()) break;
      const auto url = where.find(missing[i]);
      if (url == where.end()) {
        lookup = ServiceError{ServiceBadAnswer{}};
        break;
      }
      if (auto sealed = sealedBody(upload, missing[i], slot); !sealed) {
        sealing = sealed.error();
        break;
      }
      flight.line(missing[i], slot, url->second);
    }
  }
  flight.finish();
  noteAcknowledged();
  writeCount();
  // The file's own failure before the service's, and an earlier part's before a later one's; a
  // part cut by the stop is no refusal of the service's.
  if (sealing) return std::unexpected(*sealing);
  if (cancelled()) return std::unexpected(SyncStop::cancelled);
  if (auto refusal = flight.firstRefusal()) return refused(*refusal);
  if (lookup) return refused(*lookup);
  if (cut) return std::unexpected(SyncStop::cancelled);
  return true;
}

SyncResult<void> RecordingSync::sorted(const ServiceError& error, RecordingFileRow& working) {
  const auto& sync = setup_.syncSetup;
  const auto* refused = std::get_if<ServiceRefused>(&error);
  if (!refused || refused->status == 401) {
    failed(working, true);
    return std::unexpected(SyncFailure(error));
  }
  if (refusedWith(error, 400, "sync.unknown_kind")) {
    serviceIsOlder_.set(true);
    failed(working, false);
  } else if (refusedWith(error, 400, "sync.upload_missing") || refusedWith(error, 400, "sync.parts_size_mismatch")) {
    failed(working, false);
  } else if (refusedWith(error, 413, storageFullCode)) {
    // Refused at the start or at the commit, where the service lets the upload go: begun anew later.
    storageFull_ = true;
    failed(working, false);
  } else if (refusedWith(error, 409, "sync.record_unknown")) {
    working.state = RecordingFileState::waiting;
    writeColumns(working, {Column::state, Column::size});
  } else if (refusedWith(error, 409, "sync.conflict")) {
    auto object = call<SyncObjectRow>(
        [&](const std::string& token) { return sync.service->objects().object(token, working.kind, working.id); });
    if (object) {
      working.revision = object->revision;
      if (object->deletedAt) working.isDeleted = true;
      writeColumns(working, {Column::revision, Column::isDeleted});
    }
    failed(working, false);
  } else {
    failed(working, true);
  }
  return {};
}

}  // namespace tallowmere

// One recording file to the service: sealed part by part under a key of its own, put two parts at
// a time, resumable by the upload id its row keeps.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <map>
#include <set>
#include <thread>

#include "core/Account/AESGCMSealer.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Store/RecordStore.hpp"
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
    std::int64_t got = 0;
    while (got < count) {
      const auto n = ::pread(fd_, into + got, static_cast<std::size_t>(count - got), offset + got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(base::files::FileError{errno, "read", path.string()});
      if (n == 0) return std::unexpected(base::files::FileError{EIO, "read", path.string()});
      got += n;
    }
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

}  // namespace

struct RecordingSync::Upload {
  const UploadFile& file;
  std::filesystem::path path;
  std::int64_t size = 0;
  std::int64_t partCount = 0;
  std::vector<std::int64_t> bodySizes;
  RecordingBinding binding;
  SymmetricKey fileKey;
  // Each part in flight has its body's room and its sealer, kept from part to part.
  std::array<base::Bytes, RecordingSync::partsAtOnce> bodies;
  std::array<AESGCMSealer, RecordingSync::partsAtOnce> sealers;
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
                {}};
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

  auto revision = call<std::int64_t>(
      [&](const std::string& token) { return sync.service->objects().commitUpload(token, *working.uploadID); });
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

  // A group's count is written while the next group goes out, and before any way out of the
  // parts: every group put is counted in the row, without its store commit holding up the file.
  bool countOwed = false;
  auto settleCount = [&] {
    if (!countOwed) return;
    countOwed = false;
    writeColumns(working, {Column::partsDone});
    const auto sent = std::min(partSize * working.partsDone, upload.size);
    const SyncStatus progress{SyncStatus::SendingRecordings{files, later + upload.size - sent}};
    report(progress, progress);
  };
  for (std::size_t batch = 0; batch < missing.size(); batch += addressBatch) {
    const auto end = std::min(missing.size(), batch + std::size_t(addressBatch));
    auto addresses = call<std::vector<UploadPartAddress>>([&](const std::string& token) {
      return sync.service->recordings().partAddresses(token, uploadID, missing[batch], missing[end - 1]);
    });
    settleCount();
    if (!addresses) return refused(addresses.error());
    std::map<std::int64_t, std::string> where;
    for (const auto& address : *addresses) where[address.part] = address.url;

    for (auto group = batch; group < end; group += partsAtOnce) {
      if (cancelled()) {
        settleCount();
        return std::unexpected(SyncStop::cancelled);
      }
      const auto groupEnd = std::min(end, group + std::size_t(partsAtOnce));
      std::vector<std::string> urls;
      for (auto i = group; i < groupEnd; ++i) {
        auto url = where.find(missing[i]);
        if (url == where.end()) {
          settleCount();
          return refused(ServiceError{ServiceBadAnswer{}});
        }
        urls.push_back(url->second);
      }
      // Each part of the group is read, sealed and put on a thread of its own, so that sealing one
      // part overlaps putting the other, and the last group's count is written meanwhile. Every
      // part runs to its end; the group's outcome is the first part's failure in part order: the
      // file's own before the service's.
      std::array<SyncResult<void>, partsAtOnce> prepared;
      std::array<std::optional<ServiceError>, partsAtOnce> refusals;
      auto sendOne = [&](std::size_t j) {
        prepared[j] = sealedBody(upload, missing[group + j], j);
        if (!prepared[j]) return;
        if (auto answer = sync.service->recordings().putPart(upload.bodies[j], urls[j]); !answer)
          refusals[j] = answer.error();
      };
      {
        std::vector<std::jthread> parts;
        for (std::size_t j = 0; j < urls.size(); ++j) parts.emplace_back(sendOne, j);
        settleCount();
      }
      for (std::size_t j = 0; j < urls.size(); ++j)
        if (!prepared[j]) return std::unexpected(prepared[j].error());
      std::optional<ServiceError> failure;
      for (std::size_t j = 0; j < urls.size() && !failure; ++j) failure = refusals[j];
      if (failure) return refused(*failure);
      working.partsDone += static_cast<std::int64_t>(urls.size());
      countOwed = true;
    }
  }
  settleCount();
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

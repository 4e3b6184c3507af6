// A 200 MB recording file through tallowmere-service (the rules over its SQLite store and folder of
// bodies, behind its bounded front on loopback HTTPS), each way beside libcurl moving the same
// bytes to and from the same service, the two taking turns in one run:
// - sent by the program's recording-file sync (read part by part, sealed, two parts at a time,
//   each part committed by the service to its disk before it answers) beside libcurl PUTting as
//   many of the file's bytes in parts of the same sizes to part addresses of an upload of the same
//   size, one after another (goal: at least 0.7 of its throughput);
// - beside it, what bounds the send: libcurl's parts with the upload's bookkeeping (its start,
//   a store commit of the count every few parts, as the program keeps it, its end) in the time;
//   and the least the send needs, which libcurl's parts leave out: each part read and sealed
//   (AES-256-GCM) before it goes, with the same bookkeeping;
// - fetched by the program's recording-file fetch (ranges, each opened and written to the copy,
//   its count kept) beside libcurl GETting the sealed object in the same ranges into a file
//   (goal: at least 0.7); beside it, the least the fetch needs, which libcurl's ranges leave out:
//   each part opened (AES-256-GCM) as it comes and the copy flushed to the disk before it is
//   named (libcurl's file is flushed after its time).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "bench/DoubleBenchSignUp.hpp"
#include "bench/KeptServiceOnLoopback.hpp"
#include "bench/PairedRounds.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/AESGCMSealer.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/RecordingBinding.hpp"
#include "core/Account/RecordingCipher.hpp"
#include "core/Account/RecordingFileID.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/StoreLog.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/Sync/SyncObjectState.hpp"
#include "core/Sync/RecordingFileFetch.hpp"
#include "core/Sync/RecordingSync.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/SystemLog.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

constexpr std::int64_t serviceRecordingBytes = 200'000'000;
constexpr std::int64_t serviceRecordingPartSize = 8'388'608;

class ServiceRecordingStoreLog final : public StoreLog {
 public:
  void record(const StoreLogLine&) override {}
};

class ServiceRecordingSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

class ServiceRecordingDisk final : public DiskSpace {
 public:
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override { return std::nullopt; }
};

size_t serviceRecordingDiscard(char*, size_t size, size_t count, void*) { return size * count; }

struct ServiceRecordingUpload {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
};

size_t serviceRecordingRead(char* buffer, size_t size, size_t count, void* context) {
  auto* upload = static_cast<ServiceRecordingUpload*>(context);
  const std::size_t length = std::min(size * count, upload->size - upload->offset);
  if (length > 0) std::memcpy(buffer, upload->bytes + upload->offset, length);
  upload->offset += length;
  return length;
}

size_t serviceRecordingCollect(char* data, size_t size, size_t count, void* into) {
  auto& bytes = *static_cast<base::Bytes*>(into);
  bytes.insert(bytes.end(), data, data + size * count);
  return size * count;
}

size_t serviceRecordingWrite(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, 1, size * count, static_cast<std::FILE*>(file));
}

// A file's pages written out, so that the disk's work one side left never lands in the other's turn.
void serviceRecordingSettle(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

void serviceRecordingForget(const fs::path& copy) {
  std::error_code ignored;
  fs::remove(copy, ignored);
  serviceRecordingSettle(copy.parent_path());
}

// One account on the service, a computer's store with one record whose details reached the
// service, and its 200 MB microphone track on disk.
struct ServiceRecordingWorld {
  bench::KeptServiceOnLoopback service;
  std::shared_ptr<HttpsServiceClient> client = service.client();
  std::shared_ptr<base::SystemClock> clock = std::make_shared<base::SystemClock>();
  fs::path root;
  std::string token;
  base::UUID account = base::UUID::random();
  AccountKey key = AccountKey::make();
  base::UUID record = base::UUID::random();
  std::shared_ptr<OwnWrites> ownWrites = std::make_shared<OwnWrites>(*clock);
  base::FileLocks locks;
  std::shared_ptr<RecordStore> store;
  std::shared_ptr<TranscriptStore> transcripts;
  std::shared_ptr<RecordFileApplier> applier;

  ServiceRecordingWorld() {
    char pattern[] = "/tmp/tallowmere-servicerec-XXXXXX";
    root = ::mkdtemp(pattern);
    token = bench::signUpOnTheDouble(service.rules(), "ada@example.com", account);
    auto opening = RecordStore::open(root / "store.sqlite", base::UUID::random(),
                                     std::make_shared<ServiceRecordingStoreLog>(), clock);
    if (!std::holds_alternative<RecordStore::Ready>(opening)) std::abort();
    store = std::get<RecordStore::Ready>(opening).store;
    transcripts = std::make_shared<TranscriptStore>(*ownWrites, *clock, locks);
    applier = std::make_shared<RecordFileApplier>(store, *ownWrites, clock, *transcripts);
    makeRecord();
  }
  ~ServiceRecordingWorld() {
    applier.reset();
    store.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  fs::path folder() const { return root / "record"; }
  fs::path trackFile() const { return folder() / "microphone.caf"; }

  void makeRecord() {
    fs::create_directories(folder());
    RecordingDetails details;
    details.id = record;
    details.createdAt = details.startedAt = details.updatedAt = marlowgate::Timestamp{1'700'000'000'000, 0};
    details.state = RecordingDetails::State::finished;
    auto text = marlowgate::VersionedFile::encode(details, FileKinds::recordingDetails(), base::UUID::random());
    if (!text || !base::files::writeAtomically(folder() / "details.json", *text)) std::abort();
    applier->applyFileWritten({RecordFileApplier::FileChange::Details{details, folder()}}, std::nullopt);
    // The details on the service, which a recording upload needs to belong to.
    const auto now = Wire::momentText(std::chrono::system_clock::now());
    const auto bytes = base::bytesOf(*text);
    auto& rules = service.rules();
    auto started = rules.objects().startUpload(
        token, SyncUpload{SyncObjectKind::details, record, record, now, now, "sealed", 1, std::ssize(bytes), 0});
    if (!started || !rules.objects().putObject(bytes, started->url) ||
        !rules.objects().commitUpload(token, started->uploadID))
      std::abort();
    SyncObjectState state;
    state.objectID = state.recordID = record;
    state.revision = 1;
    (void)store->sync().putSyncObject(state, marlowgate::Timestamp{});
    base::Bytes piece(static_cast<std::size_t>(serviceRecordingPartSize));
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<std::uint8_t>(i * 131 + 17);
    std::FILE* file = std::fopen(trackFile().c_str(), "wb");
    for (std::int64_t written = 0; written < serviceRecordingBytes; written += serviceRecordingPartSize)
      std::fwrite(piece.data(), 1,
                  static_cast<std::size_t>(std::min(serviceRecordingPartSize, serviceRecordingBytes - written)), file);
    std::fclose(file);
  }

  SyncSetup syncSetup() {
    SyncSetup setup;
    setup.store = store;
    setup.service = client;
    setup.accountID = account;
    setup.accountKey = key;
    setup.authorize = [token = token](const SyncSetup::Body& body) { return body(token); };
    setup.log = std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
        [](const marlowgate::LogLine&) {}, std::make_shared<ServiceRecordingSystemLog>());
    setup.clock = clock;
    setup.downloadedRecordings = root / "Downloaded Recordings";
    return setup;
  }

  base::UUID track() const { return RecordingFileID::make(record, "audio", "microphone.caf"); }
};

// libcurl moving the file's bytes: PUT part by part to an upload's part addresses, and the sealed
// object GET by ranges into a file.
struct ServiceRecordingCurl {
  ServiceRecordingWorld& world;
  CURL* handle = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  base::Bytes part = base::Bytes(static_cast<std::size_t>(serviceRecordingPartSize) + 76 + 28);
  std::optional<base::UUID> upload;
  std::vector<UploadPartAddress> addresses;
  // A key of the file's own, for the sides that seal or open as the program must.
  SymmetricKey fileKey = SymmetricKey::make();
  AESGCMSealer sealer;
  base::Bytes plain;

  explicit ServiceRecordingCurl(ServiceRecordingWorld& of) : world(of) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, world.service.certificateFile().c_str());
  }
  ~ServiceRecordingCurl() {
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
  }

  static std::int64_t parts() {
    return (serviceRecordingBytes + serviceRecordingPartSize - 1) / serviceRecordingPartSize;
  }
  // The sealed part's size, as the program's sealing makes it: its plain bytes, the 12-byte nonce
  // and 16-byte tag, and the file's 76-byte header before the first.
  static std::size_t partBytes(std::int64_t part) {
    const auto plain =
        std::min(serviceRecordingPartSize, serviceRecordingBytes - (part - 1) * serviceRecordingPartSize);
    return static_cast<std::size_t>(plain + 28 + (part == 1 ? 76 : 0));
  }
  static std::int64_t sealedBytes() { return serviceRecordingBytes + 76 + 28 * parts(); }

  // An upload of the file's size started and its part addresses asked for, outside the time
  // (unless `overTheWire` asks the service as the program does, through its client).
  bool startUpload(bool overTheWire = false) {
    const auto now = Wire::momentText(std::chrono::system_clock::now());
    auto& rules = world.service.rules();
    const auto sent = rules.objects().object(world.token, SyncObjectKind::audio, world.track());
    const RecordingUpload asked{
        SyncObjectKind::audio,     world.track(),           world.record, now, now, "caf-pcm16", 1, sealedBytes(),
        sent ? sent->revision : 0, serviceRecordingPartSize};
    if (overTheWire) {
      auto started = world.client->recordings().startRecordingUpload(world.token, asked);
      if (!started) return false;
      upload = *started;
    } else {
      auto started = rules.recordings().startRecordingUpload(world.token, asked);
      if (!started) return false;
      upload = *started;
    }
    addresses.clear();
    for (std::int64_t from = 1; from <= parts(); from += 50) {
      auto batch = world.client->recordings().partAddresses(world.token, *upload, from, std::min(parts(), from + 49));
      if (!batch) return false;
      addresses.insert(addresses.end(), batch->begin(), batch->end());
    }
    return true;
  }
  void abortUpload() {
    if (upload) (void)world.service.rules().recordings().abortUpload(world.token, *upload);
    upload.reset();
  }

  // One store commit of a part's count, as a row write of the program's store makes it.
  bool storeCount(std::int64_t parts) {
    return world.store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      auto done = db.run("UPDATE recordingFiles SET partsDone = ? WHERE id = ?", {parts, world.track().text()});
      if (!done) return std::unexpected(done.error());
      return false;
    }) == RecordStore::Outcome::done;
  }

  // The part's bytes after its nonce sealed where they lie, their tag in its last 16 bytes.
  bool seal(std::size_t size) {
    const auto nonce = AESGCM::randomNonce();
    std::copy(nonce.begin(), nonce.end(), part.begin());
    const std::size_t sealed = size - AESGCM::nonceCount - AESGCM::tagCount;
    return sealer.begin(fileKey.view(), nonce, {}) && sealer.sealInPlace(part.data() + AESGCM::nonceCount, sealed) &&
           sealer.finish(part.data() + AESGCM::nonceCount + sealed);
  }

  // The parts put one after another. With `bookkeeping`, every few parts are followed by one
  // store commit of the count, as the program keeps its count; with `sealing`, each part is
  // sealed before it goes.
  bool send(bool bookkeeping = false, bool sealing = false) {
    std::FILE* file = std::fopen(world.trackFile().c_str(), "rb");
    if (!file) return false;
    bool sent = true;
    for (const auto& address : addresses) {
      // The same count of bytes the program puts, read from the file (its last few beyond the
      // file's end are zeros).
      const std::size_t size = partBytes(address.part);
      std::fill(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(size), 0);
      const std::size_t read = std::fread(part.data(), 1, size, file);
      if (sealing && !seal(size)) {
        sent = false;
        break;
      }
      ServiceRecordingUpload put{part.data(), size};
      curl_easy_setopt(handle, CURLOPT_URL, address.url.c_str());
      curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(handle, CURLOPT_READFUNCTION, serviceRecordingRead);
      curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, serviceRecordingDiscard);
      curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
      curl_easy_setopt(handle, CURLOPT_READDATA, &put);
      long status = 0;
      if ((read == 0 && address.part == 1) || curl_easy_perform(handle) != CURLE_OK ||
          curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status / 100 != 2) {
        sent = false;
        break;
      }
      if (bookkeeping && (address.part % RecordingSync::partsPerCountWrite == 0 || address.part == parts()) &&
          !storeCount(address.part)) {
        sent = false;
        break;
      }
    }
    std::fclose(file);
    return sent;
  }

  fs::path copy() const { return world.root / "curl copy.caf"; }
  fs::path named() const { return world.root / "curl copy named.caf"; }

  // One range of the object into `into`, whole or not at all.
  bool getInto(std::int64_t lower, std::int64_t upper, base::Bytes& into) {
    into.clear();
    const auto range = std::to_string(lower) + "-" + std::to_string(upper - 1);
    curl_easy_setopt(handle, CURLOPT_RANGE, range.c_str());
    return curl_easy_perform(handle) == CURLE_OK && std::int64_t(into.size()) == upper - lower;
  }

  // The object's ranges, its header opened with the account's key and each part opened as it
  // comes, its plain bytes written, the copy flushed and then named: what a fetch must do beyond
  // moving the bytes, and nothing more (no count kept, no record of the parts for a resume).
  bool fetchOpened(const std::string& url) {
    const int fd = ::open(copy().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    base::Bytes sealed;
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, serviceRecordingCollect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sealed);
    const RecordingBinding binding{world.account, world.record, world.track(), "audio"};
    std::optional<RecordingHeader> header;
    if (getInto(0, RecordingCipher::headerCount, sealed))
      if (auto opened = RecordingCipher::openHeader(sealed, binding, world.key)) header = std::move(*opened);
    bool fetched = header.has_value();
    const auto count = header ? header->partCount().value_or(0) : 0;
    for (std::int64_t index = 1; index <= count && fetched; ++index) {
      const auto where = RecordingCipher::range(index, header->length, header->partSize);
      plain.clear();
      fetched = where && getInto(where->lower, where->upper, sealed);
      const base::ByteView box(sealed);
      fetched =
          fetched &&
          AESGCM::openAppending(header->fileKey.view(), box.first(AESGCM::nonceCount), binding.partData(index, count),
                                box.subspan(AESGCM::nonceCount, box.size() - RecordingCipher::partOverhead),
                                box.last(AESGCM::tagCount), plain) &&
          ::write(fd, plain.data(), plain.size()) == ssize_t(plain.size());
    }
    curl_easy_setopt(handle, CURLOPT_RANGE, nullptr);
    fetched = ::fdatasync(fd) == 0 && fetched;
    fetched = ::close(fd) == 0 && fetched;
    return fetched && ::rename(copy().c_str(), named().c_str()) == 0;
  }

  bool fetch(const std::string& url, std::int64_t sealedSize) {
    std::FILE* copy = std::fopen(this->copy().c_str(), "wb");
    if (!copy) return false;
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, serviceRecordingWrite);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, copy);
    bool fetched = true;
    // The program's ranges: one sealed part each.
    const std::int64_t step = serviceRecordingPartSize + 28;
    for (std::int64_t lower = 0; lower < sealedSize && fetched; lower += step) {
      const auto range = std::to_string(lower) + "-" + std::to_string(std::min(sealedSize, lower + step) - 1);
      curl_easy_setopt(handle, CURLOPT_RANGE, range.c_str());
      fetched = curl_easy_perform(handle) == CURLE_OK;
    }
    curl_easy_setopt(handle, CURLOPT_RANGE, nullptr);
    fetched = std::fclose(copy) == 0 && fetched;
    return fetched && static_cast<std::int64_t>(fs::file_size(this->copy())) == sealedSize;
  }
};

// The program's send of the world's track through its recording sync, from a waiting row each round.
class ServiceRecordingSend {
 public:
  explicit ServiceRecordingSend(ServiceRecordingWorld& world) : world_(world), sync_(setupFor(world)) {}

  bool ownsTheTrack() {
    auto own = sync_.onQueue([&] { return sync_.ownFiles(); });
    return own && own->size() == 1;
  }

  bench::PairedSide side(benchmark::State& state) {
    return {.step =
                [this, &state] {
                  if (!sync_.onQueue([&] { return sync_.send(row_, 1, 0); }) ||
                      world_.store->sync().recordingFile(world_.track())->state != RecordingFileState::sent)
                    state.SkipWithError("the track was not sent");
                },
            .prepare =
                [this] {
                  row_ = *world_.store->sync().recordingFile(world_.track());
                  row_.state = RecordingFileState::waiting;
                  row_.uploadID.reset();
                  (void)world_.store->sync().putRecordingFile(row_, marlowgate::Timestamp{});
                }};
  }

 private:
  static RecordingSyncSetup setupFor(ServiceRecordingWorld& world) {
    RecordingSyncSetup setup;
    setup.syncSetup = world.syncSetup();
    setup.allowed = [] { return true; };
    return setup;
  }

  ServiceRecordingWorld& world_;
  RecordingSync sync_;
  RecordingFileRow row_;
};

void sendingARecordingFileToTheService(benchmark::State& state) {
  ServiceRecordingWorld world;
  ServiceRecordingSend program(world);
  if (!program.ownsTheTrack()) return state.SkipWithError("the track is not the computer's own file");
  ServiceRecordingCurl curl(world);
  bench::runPaired(
      state, program.side(state),
      {.step =
           [&] {
             if (!curl.send()) state.SkipWithError("libcurl's parts were not put");
           },
       .prepare =
           [&] {
             if (!curl.startUpload()) state.SkipWithError("libcurl's upload was not started");
           },
       .tidy = [&] { curl.abortUpload(); }},
      {.rounds = 5, .roundSeconds = 0.1, .throughput = true, .bytesPerStep = serviceRecordingBytes, .goal = 0.7});
}
BENCHMARK(sendingARecordingFileToTheService)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What bounds the send beside the parts themselves: libcurl's parts with the upload's bookkeeping
// in the time, as the program's send has it: the upload started and its addresses asked for over
// the wire, the count stored in a commit of the computer's store after each pair of parts, and
// the upload ended by one more call (an abort here: libcurl's parts are not the program's file).
// Each call the service answers is on its disk first; the commits' flushes are the disk's, and
// wait behind whatever else the machine writes.
void sendingARecordingFileBesideLibcurlWithTheUploadsBookkeeping(benchmark::State& state) {
  ServiceRecordingWorld world;
  ServiceRecordingSend program(world);
  if (!program.ownsTheTrack()) return state.SkipWithError("the track is not the computer's own file");
  ServiceRecordingCurl curl(world);
  bench::runPaired(state, program.side(state),
                   {.step =
                        [&] {
                          if (!curl.startUpload(true) || !curl.send(true) ||
                              !world.client->recordings().abortUpload(world.token, *curl.upload))
                            state.SkipWithError("libcurl's parts were not put");
                          curl.upload.reset();
                        }},
                   {.rounds = 5,
                    .roundSeconds = 0.1,
                    .throughput = true,
                    .bytesPerStep = serviceRecordingBytes,
                    .bounds = "sendingARecordingFileToTheService"});
}
BENCHMARK(sendingARecordingFileBesideLibcurlWithTheUploadsBookkeeping)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The least the send needs, beside the program's: what libcurl's parts leave out put in its time.
// Each part is read and sealed (AES-256-GCM, where its bytes lie, as the program seals) just
// before it goes, one after another, with the bookkeeping above: the upload started and its
// addresses asked for over the wire, the count stored every few parts, one call to end it.
void sendingARecordingFileBesideLibcurlSealingEachPart(benchmark::State& state) {
  ServiceRecordingWorld world;
  ServiceRecordingSend program(world);
  if (!program.ownsTheTrack()) return state.SkipWithError("the track is not the computer's own file");
  ServiceRecordingCurl curl(world);
  bench::runPaired(state, program.side(state),
                   {.step =
                        [&] {
                          if (!curl.startUpload(true) || !curl.send(true, true) ||
                              !world.client->recordings().abortUpload(world.token, *curl.upload))
                            state.SkipWithError("libcurl's sealed parts were not put");
                          curl.upload.reset();
                        }},
                   {.rounds = 5,
                    .roundSeconds = 0.1,
                    .throughput = true,
                    .bytesPerStep = serviceRecordingBytes,
                    .goal = 0.7,
                    .bounds = "sendingARecordingFileToTheService"});
}
BENCHMARK(sendingARecordingFileBesideLibcurlSealingEachPart)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void fetchingARecordingFileFromTheService(benchmark::State& state) {
  ServiceRecordingWorld world;
  RecordingFileRow row;
  {
    RecordingSyncSetup setup;
    setup.syncSetup = world.syncSetup();
    setup.allowed = [] { return true; };
    RecordingSync sync(setup);
    auto own = sync.onQueue([&] { return sync.ownFiles(); });
    if (!own || own->size() != 1 || !sync.onQueue([&] { return sync.send(own->front(), 1, 0); }))
      return state.SkipWithError("the track was not sent");
    // Seen from elsewhere: the file is only on the service.
    row = *world.store->sync().recordingFile(world.track());
    row.source.reset();
    row.state = RecordingFileState::onService;
  }
  RecordingFileFetch fetch(world.syncSetup(), DownloadedRecordings(world.store, world.root / "Downloaded Recordings",
                                                                   std::make_shared<ServiceRecordingDisk>(),
                                                                   world.clock, [](const TallowmereEvent&) {}));
  auto object = world.client->objects().object(world.token, SyncObjectKind::audio, world.track());
  if (!object || !object->downloadURL) return state.SkipWithError("the sent track has no address");
  ServiceRecordingCurl curl(world);
  const auto copy = *DownloadedRecordings::place(row, world.root / "Downloaded Recordings");
  bench::runPaired(
      state,
      {.step =
           [&] {
             if (fetch.fetch(world.track(), DownloadReason::play, {}, [](double) {}) !=
                 RecordingFetchOutcome::downloaded)
               state.SkipWithError("the track was not fetched");
           },
       .prepare =
           [&] {
             (void)world.store->sync().putRecordingFile(row, marlowgate::Timestamp{});
             serviceRecordingForget(copy);
           },
       .tidy = [&] { serviceRecordingSettle(copy); }},
      {.step =
           [&] {
             if (!curl.fetch(*object->downloadURL, object->size)) state.SkipWithError("libcurl's ranges did not come");
           },
       .prepare = [&] { serviceRecordingForget(curl.copy()); },
       .tidy = [&] { serviceRecordingSettle(curl.copy()); }},
      {.rounds = 5, .roundSeconds = 0.1, .throughput = true, .bytesPerStep = serviceRecordingBytes, .goal = 0.7});
}
BENCHMARK(fetchingARecordingFileFromTheService)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The least the fetch needs, beside the program's: libcurl's ranges with what they leave out in
// its time. The header is opened with the account's key and each part as it comes (AES-256-GCM),
// its plain bytes written to the copy, which is flushed to the disk before it is named, as a copy
// must be before anyone is told it is there; libcurl's file above is flushed after its time.
void fetchingARecordingFileBesideLibcurlOpeningAndFlushingIt(benchmark::State& state) {
  ServiceRecordingWorld world;
  RecordingFileRow row;
  {
    RecordingSyncSetup setup;
    setup.syncSetup = world.syncSetup();
    setup.allowed = [] { return true; };
    RecordingSync sync(setup);
    auto own = sync.onQueue([&] { return sync.ownFiles(); });
    if (!own || own->size() != 1 || !sync.onQueue([&] { return sync.send(own->front(), 1, 0); }))
      return state.SkipWithError("the track was not sent");
    row = *world.store->sync().recordingFile(world.track());
    row.source.reset();
    row.state = RecordingFileState::onService;
  }
  RecordingFileFetch fetch(world.syncSetup(), DownloadedRecordings(world.store, world.root / "Downloaded Recordings",
                                                                   std::make_shared<ServiceRecordingDisk>(),
                                                                   world.clock, [](const TallowmereEvent&) {}));
  auto object = world.client->objects().object(world.token, SyncObjectKind::audio, world.track());
  if (!object || !object->downloadURL) return state.SkipWithError("the sent track has no address");
  ServiceRecordingCurl curl(world);
  const auto copy = *DownloadedRecordings::place(row, world.root / "Downloaded Recordings");
  bench::runPaired(state,
                   {.step =
                        [&] {
                          if (fetch.fetch(world.track(), DownloadReason::play, {}, [](double) {}) !=
                              RecordingFetchOutcome::downloaded)
                            state.SkipWithError("the track was not fetched");
                        },
                    .prepare =
                        [&] {
                          (void)world.store->sync().putRecordingFile(row, marlowgate::Timestamp{});
                          serviceRecordingForget(copy);
                        },
                    .tidy = [&] { serviceRecordingSettle(copy); }},
                   {.step =
                        [&] {
                          if (!curl.fetchOpened(*object->downloadURL))
                            state.SkipWithError("libcurl's ranges did not open");
                        },
                    .prepare =
                        [&] {
                          serviceRecordingForget(curl.copy());
                          serviceRecordingForget(curl.named());
                        }},
                   {.rounds = 5,
                    .roundSeconds = 0.1,
                    .throughput = true,
                    .bytesPerStep = serviceRecordingBytes,
                    .bounds = "fetchingARecordingFileFromTheService"});
}
BENCHMARK(fetchingARecordingFileBesideLibcurlOpeningAndFlushingIt)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

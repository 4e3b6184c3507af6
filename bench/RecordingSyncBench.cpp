// Recording files over the loopback front of the service double, each beside what bounds it, the
// two taking turns in one run: a 512 MiB track sent by the recording-file sync (read part by part,
// sealed, two parts at a time) beside the same track read from its file in the same 8 MiB parts,
// each sealed with AES-256-GCM and PUT by libcurl one after another (goal: at least 0.8 of its
// throughput), and beside it what bounds the send: the same plain parts with the upload's
// bookkeeping (its start, a store commit of the count after each pair of parts, its end) in the
// time; the same track fetched back by ranges, opened and written to its copy, beside
// libcurl GETting the sealed object in the same ranges, AES-256-GCM opening each and writing it to
// a file (goal: at least 0.7). Each fetch begins as a first one does, with no older copy to
// replace, on a disk that wrote out what the other side left. Beside it, what bounds the fetch:
// the plain ranges with a store commit of the count after each part and the copy flushed.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "bench/DoubleBenchSignUp.hpp"
#include "bench/PairedRounds.hpp"
#include "bench/PlainSeal.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/RecordingFileID.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/FakeService.hpp"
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
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

constexpr std::int64_t recordingBenchBytes = 512 * 1'048'576;
constexpr std::int64_t recordingBenchPartSize = 8'388'608;

class RecordingBenchStoreLog final : public StoreLog {
 public:
  void record(const StoreLogLine&) override {}
};

class RecordingBenchSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

class RecordingBenchDisk final : public DiskSpace {
 public:
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override { return std::nullopt; }
};

size_t recordingBenchDiscard(char*, size_t size, size_t count, void*) { return size * count; }

struct RecordingBenchUpload {
  base::ByteView bytes;
  std::size_t offset = 0;
};

size_t recordingBenchRead(char* buffer, size_t size, size_t count, void* context) {
  auto* upload = static_cast<RecordingBenchUpload*>(context);
  const std::size_t length = std::min(size * count, upload->bytes.size() - upload->offset);
  if (length > 0) std::memcpy(buffer, upload->bytes.data() + upload->offset, length);
  upload->offset += length;
  return length;
}

// A file's pages written out, or a folder's entries with the blocks they freed, so that the disk's
// work one side left behind never lands in the other side's turn.
void recordingBenchSettle(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Each fetch begins as a first one does, with no older copy to replace, and on a settled disk.
void recordingBenchForget(const fs::path& copy) {
  std::error_code ignored;
  fs::remove(copy, ignored);
  recordingBenchSettle(copy.parent_path());
}

// One account on the double behind its loopback front, a computer's store with one record whose
// details reached the service, and its 512 MiB microphone track on disk.
struct RecordingBenchWorld {
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  platform::DoubleFront front{service};
  std::shared_ptr<HttpsServiceClient> client;
  std::shared_ptr<base::SystemClock> clock = std::make_shared<base::SystemClock>();
  fs::path root;
  std::string email = "ada@example.com";
  std::string token;
  base::UUID account;
  AccountKey key = AccountKey::make();
  base::UUID record = base::UUID::random();
  std::shared_ptr<OwnWrites> ownWrites = std::make_shared<OwnWrites>(*clock);
  base::FileLocks locks;
  std::shared_ptr<RecordStore> store;
  std::shared_ptr<TranscriptStore> transcripts;
  std::shared_ptr<RecordFileApplier> applier;

  RecordingBenchWorld() {
    platform::CurlServiceTransport::Settings settings;
    settings.certificateAuthorities = front.certificateFile();
    client = std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(front.address()), "1.0", "1",
                                                  std::make_shared<platform::CurlServiceTransport>(settings));
    char pattern[] = "/tmp/tallowmere-recbench-XXXXXX";
    root = ::mkdtemp(pattern);
    signUp();
    auto opening = RecordStore::open(root / "store.sqlite", base::UUID::random(),
                                     std::make_shared<RecordingBenchStoreLog>(), clock);
    if (!std::holds_alternative<RecordStore::Ready>(opening)) std::abort();
    store = std::get<RecordStore::Ready>(opening).store;
    transcripts = std::make_shared<TranscriptStore>(*ownWrites, *clock, locks);
    applier = std::make_shared<RecordFileApplier>(store, *ownWrites, clock, *transcripts);
    makeRecord();
  }
  ~RecordingBenchWorld() {
    applier.reset();
    store.reset();
    fs::remove_all(root);
  }

  void signUp() { token = bench::signUpOnTheDouble(*service, email, account = base::UUID::random()); }

  fs::path folder() const { return root / "record"; }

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
    auto started = service->objects().startUpload(
        token, SyncUpload{SyncObjectKind::details, record, record, now, now, "sealed", 1, std::ssize(bytes), 0});
    if (!started || !service->objects().putObject(bytes, started->url) ||
        !service->objects().commitUpload(token, started->uploadID))
      std::abort();
    SyncObjectState state;
    state.objectID = state.recordID = record;
    state.revision = 1;
    (void)store->sync().putSyncObject(state, marlowgate::Timestamp{});
    // The track, written once in 8 MiB pieces.
    base::Bytes piece(static_cast<std::size_t>(recordingBenchPartSize));
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<std::uint8_t>(i * 131 + 17);
    std::FILE* file = std::fopen((folder() / "microphone.caf").c_str(), "wb");
    for (std::int64_t written = 0; written < recordingBenchBytes; written += recordingBenchPartSize)
      std::fwrite(piece.data(), 1, piece.size(), file);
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
        [](const marlowgate::LogLine&) {}, std::make_shared<RecordingBenchSystemLog>());
    setup.clock = clock;
    setup.downloadedRecordings = root / "Downloaded Recordings";
    return setup;
  }

  base::UUID track() const { return RecordingFileID::make(record, "audio", "microphone.caf"); }
};

// The track as the plain side moves it: read from its file part by part and sealed, each part put
// by libcurl to the upload's addresses; then fetched back range by range, opened and written.
struct RecordingBenchPlain {
  RecordingBenchWorld& world;
  CURL* handle = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  bench::PlainSeal cipher;
  base::Bytes plain = base::Bytes(static_cast<std::size_t>(recordingBenchPartSize));
  // A part as sealed: the file's header on part 1, then the bytes, the 12-byte nonce and the tag.
  base::Bytes sealed = base::Bytes(static_cast<std::size_t>(recordingBenchPartSize) + 76 + 28);
  std::string received;
  std::optional<base::UUID> upload;
  std::vector<UploadPartAddress> addresses;

  explicit RecordingBenchPlain(RecordingBenchWorld& of) : world(of) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, world.front.certificateFile().c_str());
  }
  ~RecordingBenchPlain() {
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
  }

  // An upload started and its part addresses asked for (outside the time measured, unless
  // `overTheWire` asks the service as the program does, through its client).
  bool startUpload(bool overTheWire = false) {
    const std::int64_t parts = recordingBenchBytes / recordingBenchPartSize;
    const auto now = Wire::momentText(std::chrono::system_clock::now());
    // Over the revision the program's last send left, as a new version of the same file.
    const auto sent = world.service->objects().object(world.token, SyncObjectKind::audio, world.track());
    const RecordingUpload asked{SyncObjectKind::audio,
                                world.track(),
                                world.record,
                                now,
                                now,
                                "caf-pcm16",
                                1,
                                recordingBenchBytes + 76 + 28 * parts,
                                sent ? sent->revision : 0,
                                recordingBenchPartSize};
    if (overTheWire) {
      auto started = world.client->recordings().startRecordingUpload(world.token, asked);
      if (started) upload = *started;
    } else {
      auto started = world.service->recordings().startRecordingUpload(world.token, asked);
      if (started) upload = *started;
    }
    addresses.clear();
    for (std::int64_t from = 1; upload && from <= parts; from += 50) {
      auto batch = world.client->recordings().partAddresses(world.token, *upload, from, std::min(parts, from + 49));
      if (!batch) return false;
      addresses.insert(addresses.end(), batch->begin(), batch->end());
    }
    return upload.has_value();
  }
  void abortUpload() {
    if (upload) (void)world.service->recordings().abortUpload(world.token, *upload);
    upload.reset();
  }

  // The parts put one after another. With `bookkeeping`, each pair of parts is followed by one
  // store commit of the count, as the program keeps its count after each pair.
  bool send(bool bookkeeping = false) {
    std::FILE* file = std::fopen((world.folder() / "microphone.caf").c_str(), "rb");
    if (!file) return false;
    bool sent = true;
    for (const auto& address : addresses) {
      const std::size_t read = std::fread(plain.data(), 1, plain.size(), file);
      // Part 1 carries the file's 76-byte header before its sealed bytes, as the program's does.
      const std::size_t header = address.part == 1 ? 76 : 0;
      if (read == 0 || !cipher.seal(plain.data(), read, sealed.data() + header)) {
        sent = false;
        break;
      }
      // Put straight from the sealing buffer, as the program puts its sealed part.
      const base::ByteView body(sealed.data(), header + read + 12 + bench::PlainSeal::tagBytes);
      RecordingBenchUpload put{body};
      curl_easy_setopt(handle, CURLOPT_URL, address.url.c_str());
      curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(handle, CURLOPT_READFUNCTION, recordingBenchRead);
      curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, recordingBenchDiscard);
      curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(handle, CURLOPT_READDATA, &put);
      long status = 0;
      if (curl_easy_perform(handle) != CURLE_OK ||
          curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status / 100 != 2) {
        sent = false;
        break;
      }
      if (bookkeeping && (address.part % 2 == 0 || address.part == std::ssize(addresses)) &&
          !storeCount(address.part)) {
        sent = false;
        break;
      }
    }
    std::fclose(file);
    return sent;
  }

  fs::path copy() const { return world.root / "plain copy.caf"; }

  static size_t keep(char* data, size_t size, size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
  }

  // One store commit of a part's count, as a row write of the store makes it.
  bool storeCount(std::int64_t parts) {
    return world.store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      auto done = db.run("UPDATE recordingFiles SET partsDone = ? WHERE id = ?", {parts, world.track().text()});
      if (!done) return std::unexpected(done.error());
      return false;
    }) == RecordStore::Outcome::done;
  }

  // The sealed object fetched in the program's ranges, each opened and written to the copy. A
  // `durable` fetch also stores the part's count after each part and flushes the copy at the end.
  bool fetch(const std::string& url, std::int64_t sealedSize, bool durable = false) {
    std::FILE* copy = std::fopen(this->copy().c_str(), "wb");
    if (!copy) return false;
    bool fetched = true;
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    const std::int64_t step = recordingBenchPartSize + 28;
    for (std::int64_t lower = 0; lower < sealedSize && fetched; lower += step) {
      const auto upper = std::min(sealedSize, lower + step) - 1;
      const auto range = std::to_string(lower) + "-" + std::to_string(upper);
      received.clear();
      curl_easy_setopt(handle, CURLOPT_RANGE, range.c_str());
      fetched = curl_easy_perform(handle) == CURLE_OK && std::int64_t(received.size()) == upper - lower + 1 &&
                cipher.open(reinterpret_cast<const std::uint8_t*>(received.data()),
                            std::min(received.size(), plain.size()), plain.data()) &&
                std::fwrite(plain.data(), 1, std::min(received.size(), plain.size()), copy) ==
                    std::min(received.size(), plain.size());
      if (durable) fetched = fetched && std::fflush(copy) == 0 && storeCount(lower / step + 1);
    }
    curl_easy_setopt(handle, CURLOPT_RANGE, nullptr);
    if (durable) fetched = fetched && std::fflush(copy) == 0 && ::fdatasync(::fileno(copy)) == 0;
    fetched = std::fclose(copy) == 0 && fetched;
    return fetched;
  }
};

void sendingATrackThroughTheRecordingSync(benchmark::State& state) {
  RecordingBenchWorld world;
  RecordingSyncSetup setup;
  setup.syncSetup = world.syncSetup();
  setup.allowed = [] { return true; };
  RecordingSync sync(setup);
  auto own = sync.onQueue([&] { return sync.ownFiles(); });
  if (!own || own->size() != 1) return state.SkipWithError("the track is not the computer's own file");
  RecordingBenchPlain plain(world);
  RecordingFileRow row;
  bench::runPaired(
      state,
      {.step =
           [&] {
             if (!sync.onQueue([&] { return sync.send(row, 1, 0); }) ||
                 world.store->sync().recordingFile(world.track())->state != RecordingFileState::sent)
               state.SkipWithError("the track was not sent");
           },
       .prepare =
           [&] {
             row = *world.store->sync().recordingFile(world.track());
             row.state = RecordingFileState::waiting;
             row.uploadID.reset();
             (void)world.store->sync().putRecordingFile(row, marlowgate::Timestamp{});
           }},
      {.step =
           [&] {
             if (!plain.send()) state.SkipWithError("the plain parts were not put");
           },
       .prepare =
           [&] {
             if (!plain.startUpload()) state.SkipWithError("the plain upload was not started");
           },
       .tidy = [&] { plain.abortUpload(); }},
      {.rounds = 5, .roundSeconds = 0.1, .throughput = true, .bytesPerStep = recordingBenchBytes, .goal = 0.8});
}
BENCHMARK(sendingATrackThroughTheRecordingSync)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What bounds the send beside the parts themselves: the same plain parts with the upload's
// bookkeeping in the time, as the program's send has it: the upload started and its addresses
// asked for, the count stored in a commit of the store after each pair of parts, and the upload
// ended by one more call (an abort here: the plain parts are not the program's file). The commits'
// flushes are the disk's, and wait behind whatever else the machine writes.
void sendingATrackBesidePlainPartsWithTheUploadsBookkeeping(benchmark::State& state) {
  RecordingBenchWorld world;
  RecordingSyncSetup setup;
  setup.syncSetup = world.syncSetup();
  setup.allowed = [] { return true; };
  RecordingSync sync(setup);
  auto own = sync.onQueue([&] { return sync.ownFiles(); });
  if (!own || own->size() != 1) return state.SkipWithError("the track is not the computer's own file");
  RecordingBenchPlain plain(world);
  RecordingFileRow row;
  bench::runPaired(state,
                   {.step =
                        [&] {
                          if (!sync.onQueue([&] { return sync.send(row, 1, 0); }) ||
                              world.store->sync().recordingFile(world.track())->state != RecordingFileState::sent)
                            state.SkipWithError("the track was not sent");
                        },
                    .prepare =
                        [&] {
                          row = *world.store->sync().recordingFile(world.track());
                          row.state = RecordingFileState::waiting;
                          row.uploadID.reset();
                          (void)world.store->sync().putRecordingFile(row, marlowgate::Timestamp{});
                        }},
                   {.step =
                        [&] {
                          if (!plain.startUpload(true) || !plain.send(true) ||
                              !world.client->recordings().abortUpload(world.token, *plain.upload))
                            state.SkipWithError("the plain parts were not put");
                          plain.upload.reset();
                        }},
                   {.rounds = 5,
                    .roundSeconds = 0.1,
                    .throughput = true,
                    .bytesPerStep = recordingBenchBytes,
                    .bounds = "sendingATrackThroughTheRecordingSync"});
}
BENCHMARK(sendingATrackBesidePlainPartsWithTheUploadsBookkeeping)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The track sent once, then fetched as another computer would.
struct RecordingBenchFetched {
  RecordingBenchWorld world;
  RecordingFileRow row;
  RecordingBenchFetched() {
    RecordingSyncSetup setup;
    setup.syncSetup = world.syncSetup();
    setup.allowed = [] { return true; };
    RecordingSync sync(setup);
    auto own = sync.onQueue([&] { return sync.ownFiles(); });
    if (!own || own->size() != 1 || !sync.onQueue([&] { return sync.send(own->front(), 1, 0); })) std::abort();
    // Seen from elsewhere: the file is only on the service.
    row = *world.store->sync().recordingFile(world.track());
    row.source.reset();
    row.state = RecordingFileState::onService;
  }
};

void fetchTheTrackBesidePlainRanges(benchmark::State& state, bool durable) {
  RecordingBenchFetched fetched;
  auto& world = fetched.world;
  RecordingFileFetch fetch(world.syncSetup(), DownloadedRecordings(world.store, world.root / "Downloaded Recordings",
                                                                   std::make_shared<RecordingBenchDisk>(), world.clock,
                                                                   [](const TallowmereEvent&) {}));
  auto object = world.client->objects().object(world.token, SyncObjectKind::audio, world.track());
  if (!object || !object->downloadURL) return state.SkipWithError("the sent track has no address");
  RecordingBenchPlain plain(world);
  const auto copy = *DownloadedRecordings::place(fetched.row, world.root / "Downloaded Recordings");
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
             // As forgetting a copy leaves the row and its folder.
             (void)world.store->sync().putRecordingFile(fetched.row, marlowgate::Timestamp{});
             recordingBenchForget(copy);
           }},
      {.step =
           [&] {
             if (!plain.fetch(*object->downloadURL, object->size, durable))
               state.SkipWithError("the plain ranges did not come");
           },
       .prepare = [&] { recordingBenchForget(plain.copy()); },
       .tidy = [&] { recordingBenchSettle(plain.copy()); }},
      {.rounds = 5, .roundSeconds = 0.1, .throughput = true, .bytesPerStep = recordingBenchBytes, .goal = 0.7});
}

void fetchingTheTrackByRanges(benchmark::State& state) { fetchTheTrackBesidePlainRanges(state, false); }
BENCHMARK(fetchingTheTrackByRanges)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What bounds the fetch: the same plain ranges, but each part's count stored in its own commit of
// the store and the copy flushed before it counts as fetched, as the program must (a count after
// every part; a copy never named whole before its bytes are on the disk). The commits' flushes are
// the disk's, and wait behind whatever else the machine writes.
void fetchingTheTrackBesideAPlainFetchThatStoresItsCountsAndFlushes(benchmark::State& state) {
  fetchTheTrackBesidePlainRanges(state, true);
}
BENCHMARK(fetchingTheTrackBesideAPlainFetchThatStoresItsCountsAndFlushes)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

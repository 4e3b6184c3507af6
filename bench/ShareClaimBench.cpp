// Claiming a standing share of 50 MiB (two pictures of just under 25 MiB with the transcript and details) over
// the loopback front of the service double, in the same run as libcurl alone on the same front:
// the recipient's sharing pass lists it, fetches and opens every part, seals the record again as
// its own objects and uploads them, and claims it; beside libcurl GETting the same parts, each
// opened and sealed again with AES-256-GCM, and PUTting the sealed bytes back to storage addresses,
// one request after another (goal: at least 0.7 of its throughput). The two take turns in one run;
// both count the bytes down and up.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/Files.hpp"
#include "base/Random.hpp"
#include "bench/DoubleBenchSignUp.hpp"
#include "bench/PairedRounds.hpp"
#include "bench/PlainSeal.hpp"
#include "bench/RunFolder.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/Service/ServiceShares.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Sharing/ShareCopy.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareTransfer.hpp"
#include "core/Sharing/StandingShareKeyWrap.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/StoreLog.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/SystemLog.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

// Each picture just under the 25 MiB a picture may take once sealed, as a share part and as an object.
constexpr std::size_t claimBenchPictureBytes = (25u << 20) - 4096;
constexpr int claimBenchPictures = 2;

// Without its share nothing can be measured: says why and stops.
[[noreturn]] void claimBenchStop(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::abort();
}

class ClaimBenchStoreLog final : public StoreLog {
 public:
  void record(const StoreLogLine&) override {}
};

class ClaimBenchSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// An account of the double with real keys: the sharing key pair published, its private half sealed.
struct ClaimBenchAccount {
  std::string email;
  base::UUID id = base::UUID::random();
  AccountKey key = AccountKey::make();
  ShareKeyPair pair = ShareKeyPair::make();
  std::string token;

  ClaimBenchAccount(FakeService& service, std::string address) : email(std::move(address)) {
    auto sealed = pair.sealPrivateKey(key, id);
    if (!sealed) std::abort();
    token = bench::signUpOnTheDouble(service, email, id,
                                     {base::Bytes(pair.publicKey().begin(), pair.publicKey().end()), *sealed});
  }
  std::string publicKeyText() const { return Wire::base64url(pair.publicKey()); }
};

// Ada and Bob on the double behind its front, every-meeting sharing on between them on both
// sides; Ada's record of two pictures on disk; Bob's store and his sharing pass over the front.
struct ClaimBenchWorld {
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  platform::DoubleFront front{service};
  std::shared_ptr<HttpsServiceClient> client;
  std::shared_ptr<base::SystemClock> clock = std::make_shared<base::SystemClock>();
  fs::path root = bench::runFolder("share-claim-bench");
  ClaimBenchAccount ada{*service, "ada@example.com"};
  ClaimBenchAccount bob{*service, "bob@example.com"};
  RecordRow adasRecord;
  std::shared_ptr<RecordStore> store;
  std::unique_ptr<SharesPass> pass;

  ClaimBenchWorld() {
    platform::CurlServiceTransport::Settings settings;
    settings.certificateAuthorities = front.certificateFile();
    client = std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(front.address()), "1.0", "1",
                                                  std::make_shared<platform::CurlServiceTransport>(settings));
    agree();
    writeAdasRecord();
    auto opening = RecordStore::open(root / "bob" / "store.sqlite", base::UUID::random(),
                                     std::make_shared<ClaimBenchStoreLog>(), clock);
    if (!std::holds_alternative<RecordStore::Ready>(opening)) std::abort();
    store = std::get<RecordStore::Ready>(opening).store;
    SharesSetup setup;
    setup.store = store;
    setup.service = client;
    setup.accountID = bob.id;
    setup.accountKey = bob.key;
    setup.authorize = [token = bob.token](const SharesSetup::Body& body) { return body(token); };
    setup.syncOn = [] { return true; };
    setup.senderName = [] { return std::string("Bob"); };
    setup.userID = bob.id;
    setup.log = std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
        [](const marlowgate::LogLine&) {}, std::make_shared<ClaimBenchSystemLog>());
    setup.clock = clock;
    pass = std::make_unique<SharesPass>(std::move(setup));
  }
  ~ClaimBenchWorld() {
    pass.reset();
    store.reset();
    fs::remove_all(root);
  }

  // Bob pins Ada with both words given, and the service holds their agreement as on.
  void agree() {
    PartnersFile::Partner entry;
    entry.accountID = ada.id;
    entry.publicKey = ada.publicKeyText();
    entry.name = ada.email;
    entry.pinnedAt = marlowgate::Timestamp::inLocalZone(clock->now());
    entry.viaShareID = base::UUID::random();
    PartnersAgreement agreement;
    agreement.asks = std::vector<PartnersAgreement::Ask>{
        {base::UUID::random(), PartnersAgreement::Ask::Kind::record, "proof", entry.pinnedAt}};
    agreement.otherAgreedAt = entry.pinnedAt;
    entry.agreement = agreement;
    auto row = service->shares().partners(bob.token);
    if (!row) std::abort();
    auto sealed = PartnersFile({entry}).seal(bob.key, bob.id, row->revision + 1);
    if (!sealed || !service->shares().writePartners(bob.token, *sealed, row->revision)) std::abort();
    service->seed([&](RulesTables&, RulesDataTables& data) {
      RulesAgreement on;
      on.id = base::UUID::random();
      on.firstAccount = ada.id;
      on.secondAccount = bob.id;
      on.state = RulesAgreementState::on;
      data.agreementsByPair[pairKey(ada.id, bob.id)] = on;
    });
  }

  void writeAdasRecord() {
    const auto folder = root / "ada" / "Planning";
    fs::create_directories(folder / "images");
    const auto at = marlowgate::Timestamp::inLocalZone(clock->now());
    RecordingDetails details;
    details.id = base::UUID::random();
    details.createdAt = details.startedAt = details.updatedAt = at;
    details.state = RecordingDetails::State::finished;
    details.title = "Planning";
    const base::Bytes picture = base::randomBytes(claimBenchPictureBytes);
    for (int n = 0; n < claimBenchPictures; ++n) {
      RecordingDetails::Image image;
      image.id = base::UUID::random();
      image.fileName = std::to_string(n) + ".png";
      image.createdAt = at;
      image.bytes = static_cast<std::int64_t>(picture.size());
      details.images.push_back(image);
      if (!base::files::writeAtomically(folder / "images" / image.fileName, picture, base::files::Durability::ordinary))
        std::abort();
    }
    if (!marlowgate::VersionedFile::write(details, folder / "details.json", FileKinds::detailsKind(details), ada.id))
      std::abort();
    Transcript transcript;
    transcript.id = base::UUID::random();
    transcript.createdAt = transcript.updatedAt = at;
    transcript.recordingID = details.id;
    transcript.resultID = base::UUID::random();
    transcript.run.model = "model";
    transcript.run.startedAt = at;
    transcript.run.completedAt = at;
    if (!marlowgate::VersionedFile::write(transcript, folder / TranscriptStore::fileName, FileKinds::transcript(),
                                          ada.id))
      std::abort();
    adasRecord.id = details.id;
    adasRecord.folderPath = folder.string();
    adasRecord.state = RecordRow::State::named;
  }

  // A new standing share of Ada's record for Bob, sealed, wrapped for him and committed as her
  // pass sends it (in process). Answers the bytes of its parts.
  std::int64_t sendStanding(base::UUID& shareID) {
    shareID = base::UUID::random();
    const auto key = ShareKey::make();
    auto copy = ShareCopy::make(adasRecord, true, ShareKind::standing,
                                ShareManifest::Sender{ada.id, ada.publicKeyText(), ada.email}, false, ada.id,
                                marlowgate::Timestamp::inLocalZone(clock->now()), shareID, key);
    if (!copy) claimBenchStop("the copy was not made");
    auto wrapped = StandingShareKeyWrap::wrap(key, ada.id, ada.pair, bob.id, bob.pair.publicKey(), shareID,
                                              ShareKeyPair::make(), AESGCM::randomNonce());
    if (!wrapped) claimBenchStop("the key was not wrapped");
    auto uploaded =
        ShareTransfer::upload(*copy, *service, ada.token, bob.id, base::Bytes(wrapped->begin(), wrapped->end()));
    if (!uploaded) {
      const auto* refused = std::get_if<ServiceRefused>(&uploaded.error());
      std::fprintf(stderr, "refused: %s\n", refused ? refused->code.c_str() : "not a refusal");
      claimBenchStop("the share was not uploaded");
    }
    auto incoming = service->shares().incomingShares(bob.token);
    if (!incoming) std::abort();
    std::int64_t bytes = 0;
    for (const auto& share : *incoming)
      if (share.id == shareID)
        for (const auto& part : share.parts) bytes += part.size;
    return bytes;
  }
};

size_t claimBenchKeep(char* data, size_t size, size_t count, void* context) {
  static_cast<std::string*>(context)->append(data, size * count);
  return size * count;
}
size_t claimBenchDiscard(char*, size_t size, size_t count, void*) { return size * count; }

struct ClaimBenchUpload {
  const std::string* bytes;
  std::size_t offset = 0;
};
size_t claimBenchRead(char* buffer, size_t size, size_t count, void* context) {
  auto* upload = static_cast<ClaimBenchUpload*>(context);
  const std::size_t length = std::min(size * count, upload->bytes->size() - upload->offset);
  if (length > 0) std::memcpy(buffer, upload->bytes->data() + upload->offset, length);
  upload->offset += length;
  return length;
}

// The claim's moves done plainly: each part fetched, opened, sealed again and put back.
struct ClaimBenchPlain {
  ClaimBenchWorld& world;
  CURL* down = curl_easy_init();
  CURL* up = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  bench::PlainSeal cipher;
  std::vector<SharePartAddress> parts;
  std::vector<std::string> puts;  // a storage address to put each part's bytes back to
  base::UUID shareID;
  std::int64_t moved = 0;

  explicit ClaimBenchPlain(ClaimBenchWorld& of) : world(of) {
    for (auto* handle : {down, up}) curl_easy_setopt(handle, CURLOPT_CAINFO, world.front.certificateFile().c_str());
    curl_easy_setopt(up, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(up, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(up, CURLOPT_READFUNCTION, claimBenchRead);
    curl_easy_setopt(up, CURLOPT_WRITEFUNCTION, claimBenchDiscard);
    curl_easy_setopt(down, CURLOPT_WRITEFUNCTION, claimBenchKeep);
  }
  ~ClaimBenchPlain() {
    curl_easy_cleanup(down);
    curl_easy_cleanup(up);
    curl_slist_free_all(headers);
  }

  // A standing share sent, its parts listed and the addresses to put them back asked for.
  void prepare() {
    moved += 2 * world.sendStanding(shareID);
    auto incoming = world.service->shares().incomingShares(world.bob.token);
    if (!incoming) std::abort();
    parts.clear();
    puts.clear();
    for (const auto& share : *incoming)
      if (share.id == shareID) parts = share.parts;
    const auto now = Wire::momentText(std::chrono::system_clock::now());
    for (const auto& part : parts) {
      // Pictures go as pictures, the rest as a record's details; the claim puts them so too.
      const bool picture = part.name.starts_with("image/");
      const auto record = base::UUID::random();
      auto started = world.service->objects().startUpload(
          world.bob.token,
          SyncUpload{picture ? SyncObjectKind::image : SyncObjectKind::details, picture ? base::UUID::random() : record,
                     record, now, now, "sealed", 1, part.size, 0});
      if (!started) claimBenchStop("no storage address to put a part back to");
      puts.push_back(started->url);
    }
  }

  bool move() {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      std::string body;
      body.reserve(static_cast<std::size_t>(parts[i].size));
      curl_easy_setopt(down, CURLOPT_URL, parts[i].url.c_str());
      curl_easy_setopt(down, CURLOPT_WRITEDATA, &body);
      if (curl_easy_perform(down) != CURLE_OK || std::ssize(body) != parts[i].size ||
          body.size() < bench::PlainSeal::tagBytes)
        return false;
      // Opened, and sealed again to the same length as the claim's own objects.
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
      const std::size_t plainLength = body.size() - bench::PlainSeal::tagBytes;
      base::Bytes plain(plainLength);
      std::string sealed(body.size(), '\0');
      if (!cipher.open(bytes, plainLength, plain.data()) ||
          !cipher.seal(plain.data(), plainLength, reinterpret_cast<std::uint8_t*>(sealed.data())))
        return false;
      ClaimBenchUpload upload{&sealed};
      curl_easy_setopt(up, CURLOPT_URL, puts[i].c_str());
      curl_easy_setopt(up, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(sealed.size()));
      curl_easy_setopt(up, CURLOPT_READDATA, &upload);
      long status = 0;
      if (curl_easy_perform(up) != CURLE_OK || curl_easy_getinfo(up, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
          status / 100 != 2)
        return false;
    }
    return true;
  }

  // Ada takes the share back, so that the pass finds only the share it is to claim.
  void withdraw() {
    if (!world.service->shares().withdrawShare(world.ada.token, shareID, false, {}))
      claimBenchStop("the share was not withdrawn");
  }
};

void claimingAStandingShareThroughThePass(benchmark::State& state) {
  ClaimBenchWorld world;
  // The first pass reads the terms and the key pair; the measured ones are those of every day.
  if (!world.pass->pass()) return state.SkipWithError("the first pass failed");
  ClaimBenchPlain plain(world);
  std::int64_t moved = 0;
  std::int64_t shareBytes = 0;
  bench::runPaired(state,
                   {.step =
                        [&] {
                          const auto outcome = world.pass->pass();
                          if (!outcome || outcome->received != 1) state.SkipWithError("the share was not claimed");
                        },
                    .prepare =
                        [&] {
                          base::UUID shareID;
                          shareBytes = 2 * world.sendStanding(shareID);
                          moved += shareBytes;
                        }},
                   {.step =
                        [&] {
                          if (!plain.move()) state.SkipWithError("the plain moves failed");
                        },
                    .prepare = [&] { plain.prepare(); },
                    .tidy = [&] { plain.withdraw(); }},
                   {.rounds = 5, .roundSeconds = 0.1, .throughput = true, .goal = 0.7});
  if (shareBytes > 0) {
    state.counters["bytesMovedPerClaim"] = double(shareBytes);
    state.counters["programMBps"] = double(shareBytes) / (state.counters["programMs"] / 1e3) / 1e6;
    state.counters["referenceMBps"] = double(shareBytes) / (state.counters["referenceMs"] / 1e3) / 1e6;
  }
}
BENCHMARK(claimingAStandingShareThroughThePass)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

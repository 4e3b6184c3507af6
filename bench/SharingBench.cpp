// Sharing beside the libraries it is made of, each pair taking turns in one run:
// - making the sealed share copy of a record of 256 MiB (ten 25 MiB images and one more), beside a
//   plain AES-256-GCM loop over the same number of bytes and `openssl speed -evp aes-256-gcm`
//   (goal: at least 0.7 of their throughput);
// - verifying 10,000 ask proofs with the pair key, beside a plain HMAC-SHA256 loop over the very
//   same messages (goal: within 1.3 times its time).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "base/Random.hpp"
#include "bench/PairedRounds.hpp"
#include "bench/RunFolder.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Sharing/HMACSHA256.hpp"
#include "core/Sharing/ShareCopy.hpp"
#include "core/Sharing/SharingPairKey.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace {

using namespace tallowmere;

constexpr std::size_t sharingBenchImageBytes = 25u << 20;
constexpr std::size_t sharingBenchLastImageBytes = 5u << 20;
constexpr int sharingBenchImages = 10;

// A finished record whose copy with images comes to just under the copy limit.
const RecordRow& sharingBenchRecord() {
  static const RecordRow row = [] {
    const auto folder = bench::runFolder("sharing-bench");
    std::filesystem::create_directories(folder / "images");
    RecordingDetails details;
    details.id = base::UUID::random();
    details.title = "Benchmark";
    details.state = RecordingDetails::State::finished;
    const base::Bytes image = base::randomBytes(sharingBenchImageBytes);
    for (int n = 0; n <= sharingBenchImages; ++n) {
      RecordingDetails::Image entry;
      entry.id = base::UUID::random();
      entry.fileName = std::to_string(n) + ".png";
      details.images.push_back(entry);
      const auto bytes =
          n < sharingBenchImages ? base::ByteView(image) : base::ByteView(image).first(sharingBenchLastImageBytes);
      if (!base::files::writeAtomically(folder / "images" / entry.fileName, bytes, base::files::Durability::ordinary))
        std::abort();
    }
    if (!marlowgate::VersionedFile::write(details, folder / "details.json", FileKinds::detailsKind(details),
                                          base::UUID::random()))
      std::abort();
    Transcript transcript;
    transcript.id = base::UUID::random();
    transcript.recordingID = details.id;
    transcript.run.completedAt = marlowgate::Timestamp{};
    if (!marlowgate::VersionedFile::write(transcript, folder / TranscriptStore::fileName, FileKinds::transcript(),
                                          base::UUID::random()))
      std::abort();
    RecordRow made;
    made.id = details.id;
    made.folderPath = folder.string();
    made.state = RecordRow::State::named;
    return made;
  }();
  return row;
}

// The share copy beside the same number of bytes sealed by one EVP context in 25 MiB calls, with
// no file read at all, taking turns.
void shareCopyOfAFullRecord(benchmark::State& state) {
  const auto& record = sharingBenchRecord();
  const auto key = ShareKey::make();
  std::int64_t bytes = 0;
  const base::Bytes plaintext = base::randomBytes(sharingBenchImageBytes);
  const std::size_t total = sharingBenchImages * sharingBenchImageBytes + sharingBenchLastImageBytes;
  auto plainKey = SymmetricKey::make();
  auto nonce = AESGCM::randomNonce();
  base::Bytes out(plaintext.size() + 16);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  bench::runPaired(
      state, {[&] {
        auto copy = ShareCopy::make(record, true, ShareKind::link, {base::UUID::random(), "key", "Ada"}, false,
                                    base::UUID::random(), marlowgate::Timestamp{}, base::UUID::random(), key);
        if (!copy) return state.SkipWithError("the copy was not made");
        bytes = copy->size();
        benchmark::DoNotOptimize(copy->parts.data());
      }},
      {[&] {
        for (std::size_t done = 0; done < total; done += plaintext.size()) {
          const int length = static_cast<int>(std::min(plaintext.size(), total - done));
          int written = 0;
          if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, plainKey.bytes.data(), nonce.data()) != 1 ||
              EVP_EncryptUpdate(context.get(), out.data(), &written, plaintext.data(), length) != 1 ||
              EVP_EncryptFinal_ex(context.get(), out.data() + written, &written) != 1 ||
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, out.data() + length) != 1)
            return state.SkipWithError("OpenSSL refused to seal");
          benchmark::DoNotOptimize(out.data());
        }
      }},
      {.rounds = 7, .roundSeconds = 0.4, .throughput = true, .bytesPerStep = std::int64_t(total), .goal = 0.7});
  state.counters["copy_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(shareCopyOfAFullRecord)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What bounds the copy: the same image files read, each into one buffer kept from file to file, and
// each sealed by one EVP context into memory of its own, as a copy that holds every part must have
// (mapped for it, asked for in huge pages, never cleared first: the cheapest new memory there is);
// beside the copy itself, taking turns.
void shareCopyBesideReadingAndSealingTheSameFiles(benchmark::State& state) {
  const auto& record = sharingBenchRecord();
  const auto key = ShareKey::make();
  auto plainKey = SymmetricKey::make();
  auto nonce = AESGCM::randomNonce();
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(record.folderPath) / "images"))
    files.push_back(entry.path());
  std::size_t total = 0;
  base::Bytes buffer(sharingBenchImageBytes + 1);
  bench::runPaired(
      state, {[&] {
        auto copy = ShareCopy::make(record, true, ShareKind::link, {base::UUID::random(), "key", "Ada"}, false,
                                    base::UUID::random(), marlowgate::Timestamp{}, base::UUID::random(), key);
        if (!copy) return state.SkipWithError("the copy was not made");
        benchmark::DoNotOptimize(copy->parts.data());
      }},
      {[&] {
        std::vector<std::pair<void*, std::size_t>> sealed;
        total = 0;
        for (const auto& file : files) {
          const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
          if (fd < 0) return state.SkipWithError("an image could not be read");
          std::size_t count = 0;
          for (ssize_t got = 0; (got = ::read(fd, buffer.data() + count, buffer.size() - count)) > 0;)
            count += std::size_t(got);
          ::close(fd);
          const std::size_t length = count + 16;
          void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
          if (mapped == MAP_FAILED) return state.SkipWithError("no memory for a sealed image");
          (void)::madvise(mapped, length, MADV_HUGEPAGE);
          sealed.emplace_back(mapped, length);
          auto* out = static_cast<std::uint8_t*>(mapped);
          int written = 0;
          if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, plainKey.bytes.data(), nonce.data()) != 1 ||
              EVP_EncryptUpdate(context.get(), out, &written, buffer.data(), int(count)) != 1 ||
              EVP_EncryptFinal_ex(context.get(), out + written, &written) != 1 ||
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, out + count) != 1)
            return state.SkipWithError("OpenSSL refused to seal");
          total += count;
        }
        benchmark::DoNotOptimize(sealed.data());
        for (const auto& [mapped, length] : sealed) ::munmap(mapped, length);
      }},
      {.rounds = 7, .roundSeconds = 0.4, .throughput = true, .goal = 0.7, .bounds = "shareCopyOfAFullRecord"});
  state.counters["imageBytes"] = double(total);
}
BENCHMARK(shareCopyBesideReadingAndSealingTheSameFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The library's own figure for its largest block, read from `openssl speed` run once here.
void opensslSpeedAES256GCM(benchmark::State& state) {
  double bytesPerSecond = 0;
  for (auto _ : state) {
    std::unique_ptr<FILE, decltype(&pclose)> speed(
        popen("openssl speed -evp aes-256-gcm -seconds 2 -bytes 16384 -mr 2>/dev/null", "r"), pclose);
    if (!speed) std::abort();
    char line[512];
    // "+F:<n>:<name>:<bytes per second for each block size>"
    while (std::fgets(line, sizeof line, speed.get())) {
      std::string text(line);
      if (!text.starts_with("+F:")) continue;
      bytesPerSecond = std::strtod(text.substr(text.rfind(':') + 1).c_str(), nullptr);
    }
  }
  state.counters["openssl_MiB_per_s"] = bytesPerSecond / (1 << 20);
}
BENCHMARK(opensslSpeedAES256GCM)->Iterations(1)->Unit(benchmark::kMillisecond);

struct ProofBench {
  std::vector<base::UUID> agreements;
  std::vector<std::string> moments;
  std::vector<HMACSHA256::Code> proofs;
};

constexpr int proofBenchCount = 10'000;

const SharingPairKey& proofBenchKey() {
  static const SharingPairKey key = [] {
    auto own = ShareKeyPair::make();
    auto partner = ShareKeyPair::make();
    return *SharingPairKey::make(own, base::UUID::random(), partner.publicKey(), base::UUID::random());
  }();
  return key;
}

const base::UUID proofBenchAsker = base::UUID::random();

const ProofBench& proofBench() {
  static const ProofBench made = [] {
    ProofBench bench;
    const auto start = std::chrono::system_clock::now();
    for (int i = 0; i < proofBenchCount; ++i) {
      bench.agreements.push_back(base::UUID::random());
      const auto at = start + std::chrono::milliseconds(i);
      bench.moments.push_back(SharingPairKey::momentText(at));
      bench.proofs.push_back(proofBenchKey().askProof(bench.agreements.back(), proofBenchAsker, at));
    }
    return bench;
  }();
  return made;
}

// The verifier beside one-shot HMAC-SHA256 over the very messages it rebuilds, compared as it
// does, taking turns.
void verifyTenThousandAskProofs(benchmark::State& state) {
  const auto& bench = proofBench();
  std::vector<base::Bytes> messages;
  for (int i = 0; i < proofBenchCount; ++i)
    messages.push_back(SharingPairKey::askMessage(bench.agreements[i], proofBenchAsker, bench.moments[i]));
  const auto key = proofBenchKey().bytes();
  bench::runPaired(
      state, {[&] {
        for (int i = 0; i < proofBenchCount; ++i)
          if (!proofBenchKey().verifiesAsk(bench.proofs[i], bench.agreements[i], proofBenchAsker, bench.moments[i]))
            return state.SkipWithError("a proof did not verify");
      }},
      {[&] {
        for (int i = 0; i < proofBenchCount; ++i) {
          std::uint8_t code[32];
          unsigned int length = 0;
          if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), messages[i].data(), messages[i].size(),
                    code, &length) ||
              CRYPTO_memcmp(code, bench.proofs[i].data(), 32) != 0)
            return state.SkipWithError("a plain code did not match");
        }
      }},
      {.goal = 1.3});
}
BENCHMARK(verifyTenThousandAskProofs)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

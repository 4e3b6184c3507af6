// The account's ciphers beside the libraries they are made of, on the same input in the same run:
// Argon2id at the standard costs beside libargon2's own raw call (goal: at least 0.95 of its
// speed), and sealing and opening a 64 MiB recording file and a 25 MiB object beside a plain
// AES-256-GCM loop over the same bytes (goal: at least 0.9 of its throughput). A recording file is
// measured twice: whole, as one 64 MiB answer (every call maps fresh pages, which the plain loop's
// reused buffer never does: beside it, that bound, the plain loop into new memory), and part by
// part, the way an upload seals and a download opens it.
#include <argon2.h>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sys/mman.h>

#include <cstdlib>
#include <memory>

#include "base/Random.hpp"
#include "bench/PairedRounds.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/Account/ObjectCipher.hpp"
#include "core/Account/RecordingCipher.hpp"

namespace {

using namespace tallowmere;

constexpr std::size_t cipherBenchRecordingBytes = 64u << 20;
constexpr std::size_t objectBenchBytes = 25u << 20;

const base::Bytes& accountBenchPlaintext(std::size_t count) {
  static const base::Bytes bytes = base::randomBytes(cipherBenchRecordingBytes);
  static const base::Bytes object(bytes.begin(), bytes.begin() + objectBenchBytes);
  return count == cipherBenchRecordingBytes ? bytes : object;
}

void argon2idStandardCosts(benchmark::State& state) {
  auto salt = base::Bytes(16, 7);
  for (auto _ : state)
    benchmark::DoNotOptimize(KeyDerivation::passwordBytes("correct horse battery", salt, KDFParameters::standard()));
}
BENCHMARK(argon2idStandardCosts)->Unit(benchmark::kMillisecond);

void argon2idLibraryRawCall(benchmark::State& state) {
  auto salt = base::Bytes(16, 7);
  auto password = base::bytesOf("correct horse battery");
  std::uint8_t out[32];
  for (auto _ : state) {
    if (argon2id_hash_raw(2, 19456, 1, password.data(), password.size(), salt.data(), salt.size(), out, sizeof out) !=
        ARGON2_OK)
      std::abort();
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(argon2idLibraryRawCall)->Unit(benchmark::kMillisecond);

// One EVP context, one call: the fastest the library seals these bytes.
void plainAESGCMLoop(benchmark::State& state) {
  const auto& plaintext = accountBenchPlaintext(static_cast<std::size_t>(state.range(0)));
  auto key = SymmetricKey::make();
  auto nonce = AESGCM::randomNonce();
  base::Bytes out(plaintext.size() + 16);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  for (auto _ : state) {
    int written = 0;
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce.data()) != 1 ||
        EVP_EncryptUpdate(context.get(), out.data(), &written, plaintext.data(), static_cast<int>(plaintext.size())) !=
            1 ||
        EVP_EncryptFinal_ex(context.get(), out.data() + written, &written) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, out.data() + plaintext.size()) != 1)
      std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plaintext.size()));
}
BENCHMARK(plainAESGCMLoop)->Arg(cipherBenchRecordingBytes)->Arg(objectBenchBytes)->Unit(benchmark::kMillisecond);

RecordingBinding recordingBenchBinding() {
  return {base::UUID::random(), base::UUID::random(), base::UUID::random(), "screen"};
}

// The upload's way: the header, then each 8 MiB part sealed on its own and handed on.
void sealRecordingFileByParts(benchmark::State& state) {
  const auto& plaintext = accountBenchPlaintext(cipherBenchRecordingBytes);
  auto binding = recordingBenchBinding();
  auto accountKey = AccountKey::make();
  auto fileKey = SymmetricKey::make();
  const auto length = static_cast<std::int64_t>(plaintext.size());
  const auto count = *RecordingCipher::partCount(length, RecordingCipher::partSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(RecordingCipher::sealHeader(fileKey, length, RecordingCipher::partSize, binding,
                                                         accountKey, AESGCM::randomNonce()));
    for (std::int64_t index = 1; index <= count; ++index) {
      auto offset = static_cast<std::size_t>((index - 1) * RecordingCipher::partSize);
      auto slice = base::ByteView(plaintext).subspan(
          offset, static_cast<std::size_t>(*RecordingCipher::plainCount(index, length, RecordingCipher::partSize)));
      auto part = RecordingCipher::sealPart(slice, index, count, binding, fileKey, AESGCM::randomNonce());
      if (!part) std::abort();
      benchmark::DoNotOptimize(part->data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plaintext.size()));
}
BENCHMARK(sealRecordingFileByParts)->Unit(benchmark::kMillisecond);

// The download's way: each part opened from its own range of the sealed file.
void openRecordingFileByParts(benchmark::State& state) {
  const auto& plaintext = accountBenchPlaintext(cipherBenchRecordingBytes);
  auto binding = recordingBenchBinding();
  auto accountKey = AccountKey::make();
  auto sealed = *RecordingCipher::seal(plaintext, binding, accountKey, RecordingCipher::partSize, SymmetricKey::make(),
                                       AESGCM::randomNonce());
  for (auto _ : state) {
    auto header = RecordingCipher::openHeader(sealed, binding, accountKey);
    if (!header) std::abort();
    for (std::int64_t index = 1; index <= *header->partCount(); ++index) {
      auto where = *RecordingCipher::range(index, header->length, header->partSize);
      auto part =
          RecordingCipher::openPart(base::ByteView(sealed).subspan(static_cast<std::size_t>(where.lower),
                                                                   static_cast<std::size_t>(where.upper - where.lower)),
                                    index, *header, binding);
      if (!part) std::abort();
      benchmark::DoNotOptimize(part->data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plaintext.size()));
}
BENCHMARK(openRecordingFileByParts)->Unit(benchmark::kMillisecond);

ObjectBinding objectBenchBinding() {
  return {base::UUID::random(),           base::UUID::random(), "image", base::UUID::random(), "image", 1,
          "2025-03-04T10:11:12.345+01:00"};
}

// The plain loop's one call over the same bytes, as the reference side of a pair.
struct PlainAESGCMOnce {
  const base::Bytes& plaintext;
  SymmetricKey key = SymmetricKey::make();
  AESGCM::Nonce nonce = AESGCM::randomNonce();
  base::Bytes out = base::Bytes(plaintext.size() + 16);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context{EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free};

  bool seal() {
    int written = 0;
    const bool sealed =
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce.data()) == 1 &&
        EVP_EncryptUpdate(context.get(), out.data(), &written, plaintext.data(), static_cast<int>(plaintext.size())) ==
            1 &&
        EVP_EncryptFinal_ex(context.get(), out.data() + written, &written) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, out.data() + plaintext.size()) == 1;
    benchmark::DoNotOptimize(out.data());
    return sealed;
  }

  // The same call into memory mapped for it alone and handed back after.
  bool sealIntoNewMemory() {
    const std::size_t length = plaintext.size() + 16;
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    (void)::madvise(mapped, length, MADV_HUGEPAGE);
    auto* to = static_cast<std::uint8_t*>(mapped);
    int written = 0;
    const bool sealed =
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce.data()) == 1 &&
        EVP_EncryptUpdate(context.get(), to, &written, plaintext.data(), static_cast<int>(plaintext.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), to + written, &written) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, to + plaintext.size()) == 1;
    benchmark::DoNotOptimize(to);
    ::munmap(mapped, length);
    return sealed;
  }
};

// Sealing and opening an object, each beside the plain loop over the same bytes, taking turns.
void sealObject(benchmark::State& state) {
  const auto& plaintext = accountBenchPlaintext(objectBenchBytes);
  auto binding = objectBenchBinding();
  auto accountKey = AccountKey::make();
  PlainAESGCMOnce plain{plaintext};
  bench::runPaired(state, {[&] {
                     benchmark::DoNotOptimize(ObjectCipher::seal(plaintext, binding, accountKey, SymmetricKey::make(),
                                                                 AESGCM::randomNonce(), AESGCM::randomNonce()));
                   }},
                   {[&] {
                     if (!plain.seal()) state.SkipWithError("OpenSSL refused to seal");
                   }},
                   {.rounds = 9, .throughput = true, .bytesPerStep = std::int64_t(plaintext.size()), .goal = 0.9});
}
BENCHMARK(sealObject)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void openObject(benchmark::State& state) {
  const auto& plaintext = accountBenchPlaintext(objectBenchBytes);
  auto binding = objectBenchBinding();
  auto accountKey = AccountKey::make();
  auto sealed = *ObjectCipher::seal(plaintext, binding, accountKey, SymmetricKey::make(), AESGCM::randomNonce(),
                                    AESGCM::randomNonce());
  PlainAESGCMOnce plain{plaintext};
  bench::runPaired(state, {[&] {
                     auto opened = ObjectCipher::open(sealed, binding, accountKey);
                     if (!opened) return state.SkipWithError("the object did not open");
                     benchmark::DoNotOptimize(opened->data());
                   }},
                   {[&] {
                     if (!plain.seal()) state.SkipWithError("OpenSSL refused to seal");
                   }},
                   {.rounds = 9, .throughput = true, .bytesPerStep = std::int64_t(plaintext.size()), .goal = 0.9});
}
BENCHMARK(openObject)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What bounds the opening: the plain loop writing into new memory at each call, as an opened
// object must be (its pages come in as they are first written; `sealIntoNewMemory`), beside the
// opening, taking turns.
void openObjectBesideAPlainLoopIntoNewMemory(benchmark::State& state) {
  const auto& plaintext = accountBenchPlaintext(objectBenchBytes);
  auto binding = objectBenchBinding();
  auto accountKey = AccountKey::make();
  auto sealed = *ObjectCipher::seal(plaintext, binding, accountKey, SymmetricKey::make(), AESGCM::randomNonce(),
                                    AESGCM::randomNonce());
  PlainAESGCMOnce plain{plaintext};
  bench::runPaired(state, {[&] {
                     auto opened = ObjectCipher::open(sealed, binding, accountKey);
                     if (!opened) return state.SkipWithError("the object did not open");
                     benchmark::DoNotOptimize(opened->data());
                   }},
                   {[&] {
                     if (!plain.sealIntoNewMemory()) state.SkipWithError("OpenSSL refused to seal");
                   }},
                   {.rounds = 9,
                    .throughput = true,
                    .bytesPerStep = std::int64_t(plaintext.size()),
                    .goal = 0.9,
                    .bounds = "openObject"});
}
BENCHMARK(openObjectBesideAPlainLoopIntoNewMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same bound for sealing: the sealed object is new memory too.
void sealObjectBesideAPlainLoopIntoNewMemory(benchmark::State& state) {
  const auto& plaintext = accountBenchPlaintext(objectBenchBytes);
  auto binding = objectBenchBinding();
  auto accountKey = AccountKey::make();
  PlainAESGCMOnce plain{plaintext};
  bench::runPaired(state, {[&] {
                     benchmark::DoNotOptimize(ObjectCipher::seal(plaintext, binding, accountKey, SymmetricKey::make(),
                                                                 AESGCM::randomNonce(), AESGCM::randomNonce()));
                   }},
                   {[&] {
                     if (!plain.sealIntoNewMemory()) state.SkipWithError("OpenSSL refused to seal");
                   }},
                   {.rounds = 9,
                    .throughput = true,
                    .bytesPerStep = std::int64_t(plaintext.size()),
                    .goal = 0.9,
                    .bounds = "sealObject"});
}
BENCHMARK(sealObjectBesideAPlainLoopIntoNewMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Sealing and opening a whole recording file, each beside the plain loop over the same bytes,
// taking turns.
void sealRecordingFile(benchmark::State& state) {
  const auto& plaintext = accountBenchPlaintext(cipherBenchRecordingBytes);
  auto binding = recordingBenchBinding();
  auto accountKey = AccountKey::make();
  auto fileKey = SymmetricKey::make();
  PlainAESGCMOnce plain{plaintext};
  bench::runPaired(state, {[&] {
                     auto sealed = RecordingCipher::seal(plaintext, binding, accountKey, RecordingCipher::partSize,
                                                         fileKey, AESGCM::randomNonce());
                     if (!sealed) return state.SkipWithError("the recording file was not sealed");
                     benchmark::DoNotOptimize(sealed->data());
                   }},
                   {[&] {
                     if (!plain.seal()) state.SkipWithError("OpenSSL refused to seal");
                   }},
                   {.rounds = 9, .throughput = true, .bytesPerStep = std::int64_t(plaintext.size()), .goal = 0.9});
}
BENCHMARK(sealRecordingFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void openRecordingFile(benchmark::State& state) {
  const auto& plaintext = accountBenchPlaintext(cipherBenchRecordingBytes);
  auto binding = recordingBenchBinding();
  auto accountKey = AccountKey::make();
  auto sealed = *RecordingCipher::seal(plaintext, binding, accountKey, RecordingCipher::partSize, SymmetricKey::make(),
                                       AESGCM::randomNonce());
  PlainAESGCMOnce plain{plaintext};
  bench::runPaired(state, {[&] {
                     auto opened = RecordingCipher::open(sealed, binding, accountKey);
                     if (!opened) return state.SkipWithError("the recording file did not open");
                     benchmark::DoNotOptimize(opened->data());
                   }},
                   {[&] {
                     if (!plain.seal()) state.SkipWithError("OpenSSL refused to seal");
                   }},
                   {.rounds = 9, .throughput = true, .bytesPerStep = std::int64_t(plaintext.size()), .goal = 0.9});
}
BENCHMARK(openRecordingFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What bounds a whole file: its sealed or opened bytes are 64 MiB the call hands over, so memory
// the process did not have before, which the kernel clears page by page as it is first written;
// the plain loop above writes the same reused buffer every time. Here the plain loop writes into
// new memory at each call, taken in the cheapest way there is (one mapping asked for huge pages,
// no clearing of our own), beside the program, taking turns.
void sealRecordingFileBesideAPlainLoopIntoNewMemory(benchmark::State& state) {
  const auto& plaintext = accountBenchPlaintext(cipherBenchRecordingBytes);
  auto binding = recordingBenchBinding();
  auto accountKey = AccountKey::make();
  auto fileKey = SymmetricKey::make();
  PlainAESGCMOnce plain{plaintext};
  bench::runPaired(state, {[&] {
                     auto sealed = RecordingCipher::seal(plaintext, binding, accountKey, RecordingCipher::partSize,
                                                         fileKey, AESGCM::randomNonce());
                     if (!sealed) return state.SkipWithError("the recording file was not sealed");
                     benchmark::DoNotOptimize(sealed->data());
                   }},
                   {[&] {
                     if (!plain.sealIntoNewMemory()) state.SkipWithError("OpenSSL refused to seal");
                   }},
                   {.rounds = 9,
                    .throughput = true,
                    .bytesPerStep = std::int64_t(plaintext.size()),
                    .goal = 0.9,
                    .bounds = "sealRecordingFile"});
}
BENCHMARK(sealRecordingFileBesideAPlainLoopIntoNewMemory)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void openRecordingFileBesideAPlainLoopIntoNewMemory(benchmark::State& state) {
  const auto& plaintext = accountBenchPlaintext(cipherBenchRecordingBytes);
  auto binding = recordingBenchBinding();
  auto accountKey = AccountKey::make();
  auto sealed = *RecordingCipher::seal(plaintext, binding, accountKey, RecordingCipher::partSize, SymmetricKey::make(),
                                       AESGCM::randomNonce());
  PlainAESGCMOnce plain{plaintext};
  bench::runPaired(state, {[&] {
                     auto opened = RecordingCipher::open(sealed, binding, accountKey);
                     if (!opened) return state.SkipWithError("the recording file did not open");
                     benchmark::DoNotOptimize(opened->data());
                   }},
                   {[&] {
                     if (!plain.sealIntoNewMemory()) state.SkipWithError("OpenSSL refused to seal");
                   }},
                   {.rounds = 9,
                    .throughput = true,
                    .bytesPerStep = std::int64_t(plaintext.size()),
                    .goal = 0.9,
                    .bounds = "openRecordingFile"});
}
BENCHMARK(openRecordingFileBesideAPlainLoopIntoNewMemory)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

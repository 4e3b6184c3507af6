// Software updates: a 100 MB archive fetched from a loopback server with its length and SHA-256
// checked as it arrives, beside libcurl alone fetching the same bytes into a file (goal: at least
// 0.9 of its throughput), and the feed's signature checked before it is read, beside OpenSSL's
// own Ed25519 verification of the same bytes and a plain parse of the same JSON, the two taking
// turns in one run (goal: at least 0.9 of its speed; what bounds it is the typed feed made by hand
// beside it, since the plain check makes none). `openssl dgst
// -sha256` over the archive runs too, as the cost of the digest alone: the updater takes it while
// the bytes arrive, never in a pass of its own.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/Base64.hpp"
#include "base/Bytes.hpp"
#include "base/Files.hpp"
#include "base/Hex.hpp"
#include "bench/PairedRounds.hpp"
#include "core/Updates/UpdateFeed.hpp"
#include "packages/config/Ed25519.hpp"
#include "packages/formats/JSONValue.hpp"
#include "platform/Network/CurlHandleSetup.hpp"
#include "platform/Updates/UpdateDownload.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using UpdatesBenchServer = tallowmere::testing::ScriptedHttpsServer;

constexpr std::size_t updatesBenchArchiveSize = 100 * 1000 * 1000;
constexpr int updatesBenchFeedItems = 200;

std::string updatesBenchArchiveBytes() {
  std::string bytes(updatesBenchArchiveSize, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 17);
  return bytes;
}

base::Bytes updatesBenchSHA256(const std::string& bytes) {
  base::Bytes digest(32);
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest;
}

// A feed of many builds, as a long-lived channel has, with its detached signature and the public
// key both as the updater takes them (raw) and as openssl takes them (files).
struct UpdatesBenchFiles {
  std::filesystem::path folder;
  std::string archive = updatesBenchArchiveBytes();
  base::Bytes archiveDigest = updatesBenchSHA256(archive);
  std::string feed;
  base::Bytes publicKey;
  std::string signatureText;

  UpdatesBenchFiles() {
    char pattern[] = "/tmp/tallowmere-updates-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    feed = "{\"items\": [";
    for (int build = 1; build <= updatesBenchFeedItems; ++build) {
      if (build > 1) feed += ", ";
      feed += "{\"build\": \"" + std::to_string(1000 + build) + "\", \"version\": \"1." + std::to_string(build) +
              "\", \"date\": \"2026-03-04\", \"notes\": \"- Fixes and **improvements** of build " +
              std::to_string(build) + "\", \"archives\": {\"x86_64\": {\"url\": \"https://example.org/" +
              std::to_string(build) + ".tar.xz\", \"length\": 123456789, \"sha256\": \"" + std::string(64, 'a') +
              "\"}}}";
    }
    feed += "]}";
    const base::Bytes privateKey(32, 7);
    publicKey = *marlowgate::ed25519::publicKeyOf(privateKey);
    const base::ByteView feedView(reinterpret_cast<const std::uint8_t*>(feed.data()), feed.size());
    const auto signature = *marlowgate::ed25519::sign(privateKey, feedView);
    signatureText = base::base64::encode(signature) + "\n";
    write("feed.json", feed);
    write("feed.sig", std::string(signature.begin(), signature.end()));
    write("archive.bin", archive);
    // SubjectPublicKeyInfo of an Ed25519 key: a fixed 12-byte prefix and the raw key.
    base::Bytes der{0x30, 0x2a, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x03, 0x21, 0x00};
    der.insert(der.end(), publicKey.begin(), publicKey.end());
    write("public.pem", "-----BEGIN PUBLIC KEY-----\n" + base::base64::encode(der) + "\n-----END PUBLIC KEY-----\n");
  }
  ~UpdatesBenchFiles() { std::filesystem::remove_all(folder); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  std::string path(const std::string& name) const { return (folder / name).string(); }
};

const UpdatesBenchFiles& updatesBenchFiles() {
  static const UpdatesBenchFiles files;
  return files;
}

void updatesBenchCommand(benchmark::State& state, const std::string& command) {
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

// The signature of the feed verified by OpenSSL with a key made once, and the feed's JSON parsed.
struct UpdatesBenchPlainFeedCheck {
  EVP_PKEY* key = nullptr;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  base::Bytes signature;

  explicit UpdatesBenchPlainFeedCheck(const UpdatesBenchFiles& files) {
    key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, files.publicKey.data(), files.publicKey.size());
    auto decoded = base::base64::decode(files.signatureText.substr(0, files.signatureText.size() - 1));
    if (decoded) signature = *decoded;
  }
  ~UpdatesBenchPlainFeedCheck() {
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
  }
  bool verify(const std::string& feed) {
    return key && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestVerify(context, signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(feed.data()), feed.size()) == 1;
  }
  bool check(const std::string& feed) {
    if (!verify(feed)) return false;
    auto parsed = marlowgate::JSONValue::parse(feed);
    benchmark::DoNotOptimize(parsed);
    return parsed.has_value();
  }
};

void feedSignatureCheckedAndRead(benchmark::State& state) {
  const auto& files = updatesBenchFiles();
  // Read once, as the updater reads its built-in key.
  const auto key = *marlowgate::ed25519::PublicKey::from(files.publicKey);
  UpdatesBenchPlainFeedCheck plain(files);
  bench::runPaired(state, {[&] {
                     auto feed = tallowmere::UpdateFeed::read(files.feed, files.signatureText, key);
                     if (!feed) state.SkipWithError("the feed did not read");
                     benchmark::DoNotOptimize(feed);
                   }},
                   {[&] {
                     if (!plain.check(files.feed)) state.SkipWithError("OpenSSL did not verify the feed");
                   }},
                   {.throughput = true, .goal = 0.9});
}
BENCHMARK(feedSignatureCheckedAndRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What bounds the goal above: the same plain check, and then the typed feed the updater needs made
// from the parsed document by hand, each text moved into the same items and each digest decoded,
// with nothing else checked. The reader does this much whatever it checks; the plain check alone
// makes no feed.
struct UpdatesBenchPlainFeedBuild {
  UpdatesBenchPlainFeedCheck check;

  explicit UpdatesBenchPlainFeedBuild(const UpdatesBenchFiles& files) : check(files) {}

  static std::optional<std::string> movedText(marlowgate::JSONValue* member) {
    if (!member || !member->string()) return std::nullopt;
    return std::move(*member->string());
  }
  static marlowgate::JSONValue* memberOf(marlowgate::JSONValue& object, const std::string& name) {
    auto found = object.object()->find(name);
    return found == object.object()->end() ? nullptr : &found->second;
  }

  bool build(const std::string& feed, tallowmere::UpdateFeed& into) {
    if (!check.verify(feed)) return false;
    auto parsed = marlowgate::JSONValue::parse(feed);
    if (!parsed || !parsed->object()) return false;
    auto* items = memberOf(*parsed, "items");
    if (!items || !items->array()) return false;
    into.items.reserve(items->array()->size());
    for (auto& value : *items->array()) {
      auto& item = into.items.emplace_back();
      item.build = movedText(memberOf(value, "build")).value_or("");
      item.version = movedText(memberOf(value, "version")).value_or("");
      item.channel = movedText(memberOf(value, "channel"));
      item.date = movedText(memberOf(value, "date"));
      item.notes = movedText(memberOf(value, "notes"));
      for (auto& [architecture, each] : *memberOf(value, "archives")->object()) {
        auto& archive = item.archives[architecture];
        archive.url = movedText(memberOf(each, "url")).value_or("");
        archive.length = *memberOf(each, "length")->integer();
        if (!base::hex::decode(*memberOf(each, "sha256")->string(), archive.sha256)) return false;
      }
    }
    return true;
  }
};

void feedSignatureCheckedAndReadBesideMakingItsItemsAlone(benchmark::State& state) {
  const auto& files = updatesBenchFiles();
  const auto key = *marlowgate::ed25519::PublicKey::from(files.publicKey);
  UpdatesBenchPlainFeedBuild plain(files);
  bench::runPaired(state, {[&] {
                     auto feed = tallowmere::UpdateFeed::read(files.feed, files.signatureText, key);
                     if (!feed) state.SkipWithError("the feed did not read");
                     benchmark::DoNotOptimize(feed);
                   }},
                   {[&] {
                     tallowmere::UpdateFeed feed;
                     if (!plain.build(files.feed, feed)) state.SkipWithError("the plain build did not read the feed");
                     benchmark::DoNotOptimize(feed);
                   }},
                   {.throughput = true, .goal = 0.9, .bounds = "feedSignatureCheckedAndRead"});
}
BENCHMARK(feedSignatureCheckedAndReadBesideMakingItsItemsAlone)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void archiveDigestByOpenSSLDgst(benchmark::State& state) {
  const auto& files = updatesBenchFiles();
  updatesBenchCommand(state, "openssl dgst -sha256 " + files.path("archive.bin") + " > /dev/null");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * std::int64_t(updatesBenchArchiveSize));
}
BENCHMARK(archiveDigestByOpenSSLDgst)->Unit(benchmark::kMillisecond)->UseRealTime();

void archiveFetchedAndChecked(benchmark::State& state) {
  const auto& files = updatesBenchFiles();
  UpdatesBenchServer server;
  tallowmere::platform::CurlLimits limits;
  limits.certificateAuthorities = server.certificateFile();
  const auto target = files.folder / "fetched.bin";
  for (auto _ : state) {
    state.PauseTiming();
    server.answer({200, {}, files.archive});
    state.ResumeTiming();
    auto fetched = tallowmere::platform::UpdateDownload::archive(
        server.address("archive.tar.xz"), std::int64_t(updatesBenchArchiveSize), files.archiveDigest, target, limits);
    if (!fetched) state.SkipWithError("the archive did not arrive whole");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * std::int64_t(updatesBenchArchiveSize));
}
BENCHMARK(archiveFetchedAndChecked)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t updatesBenchWriteFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, 1, size * count, static_cast<std::FILE*>(file));
}

void archiveFetchedByLibcurlAlone(benchmark::State& state) {
  const auto& files = updatesBenchFiles();
  UpdatesBenchServer server;
  const auto target = files.path("plain.bin");
  for (auto _ : state) {
    state.PauseTiming();
    server.answer({200, {}, files.archive});
    const std::string address = server.address("archive.tar.xz");
    state.ResumeTiming();
    std::FILE* file = std::fopen(target.c_str(), "wb");
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_CAINFO, server.certificateFile().c_str());
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, updatesBenchWriteFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
    if (curl_easy_perform(handle) != CURLE_OK) state.SkipWithError("libcurl did not fetch the archive");
    curl_easy_cleanup(handle);
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * std::int64_t(updatesBenchArchiveSize));
}
BENCHMARK(archiveFetchedByLibcurlAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Problem reports: the checksum of a 100 MB attachment beside `openssl dgst -md5` on the same file
// (goal: at least 0.9 of its throughput), and a 10 MB attachment put to loopback storage beside
// libcurl alone sending the same bytes (goal: at least 0.9 of its throughput).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Files.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ReportRecords.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using ReportsBenchServer = tallowmere::testing::ScriptedHttpsServer;

// Sizes are decimal megabytes, and the same constants feed the byte counts reported at the end of
// each benchmark, so the figures of a pair compare directly.
constexpr std::size_t reportsBenchFileSize = 100 * 1000 * 1000;
constexpr std::size_t reportsBenchAttachmentSize = 10 * 1000 * 1000;
constexpr int reportsBenchPuts = 8;

// The cast keeps the low eight bits: byte 0 is 17, byte 1 is 148, byte 2 is 279 - 256 = 23. The
// pattern repeats every 256 bytes and depends on nothing but the index, so both upload benchmarks
// send identical content.
base::Bytes reportsBenchBytes(std::size_t size) {
  base::Bytes bytes(size);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 17);
  return bytes;
}

// One file for both MD5 benchmarks, removed with its folder at exit.
struct ReportsBenchFile {
  std::filesystem::path folder;
  std::filesystem::path path;
  ReportsBenchFile() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/tallowmere-md5-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    path = folder / "attachment.bin";
    (void)base::files::writeAtomically(path, base::ByteView(reportsBenchBytes(reportsBenchFileSize)));
  }
  ~ReportsBenchFile() { std::filesystem::remove_all(folder); }
};

// The file is made on the first call, by whichever MD5 benchmark runs first, and the static's
// destructor removes it at exit.
const std::filesystem::path& reportsBenchFile() {
  static const ReportsBenchFile file;
  return file.path;
}

void md5OfAFileAsTheComposerTakesIt(benchmark::State& state) {
  // Fetched before the loop so that writing 100 MB is not timed.
  const auto& file = reportsBenchFile();
  for (auto _ : state) benchmark::DoNotOptimize(tallowmere::ReportChecksum::ofFile(file.string()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * std::int64_t(reportsBenchFileSize));
}
BENCHMARK(md5OfAFileAsTheComposerTakesIt)->Unit(benchmark::kMillisecond)->UseRealTime();

void md5OfTheSameFileByOpenSSLDgst(benchmark::State& state) {
  // The time includes starting a shell and the openssl process as well as the digest.
  const std::string command = "openssl dgst -md5 '" + reportsBenchFile().string() + "' > /dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * std::int64_t(reportsBenchFileSize));
}
// The hashing happens in a child process, which this process's CPU time would miss, so wall-clock
// time is needed.
BENCHMARK(md5OfTheSameFileByOpenSSLDgst)->Unit(benchmark::kMillisecond)->UseRealTime();

void attachmentPutsThroughTheClient(benchmark::State& state) {
  ReportsBenchServer server(ReportsBenchServer::Connections::keptOpen);
  tallowmere::platform::CurlServiceTransport::Settings settings;
  // The transport has to accept the certificate the loopback server presents.
  settings.certificateAuthorities = server.certificateFile();
  tallowmere::HttpsServiceClient client(*tallowmere::ServiceEnvironment::configured(server.address()), "1.0", "1",
                                        std::make_shared<tallowmere::platform::CurlServiceTransport>(settings));
  const auto bytes = reportsBenchBytes(reportsBenchAttachmentSize);
  const tallowmere::ReportCreated::Upload upload{server.address("store/attachment?sig=1"),
                                                 {{"Content-Type", "audio/mp4"}}};
  for (auto _ : state) {
    state.PauseTiming();
    // One reply is queued for each put that follows, while the clock is stopped. The two loop
    // counts must stay equal.
    for (int i = 0; i < reportsBenchPuts; ++i) server.answer({200, {}, ""});
    state.ResumeTiming();
    for (int i = 0; i < reportsBenchPuts; ++i)
      benchmark::DoNotOptimize(client.reports().putReportAttachment(bytes, upload));
  }
  // Each iteration moves 8 x 10,000,000 = 80,000,000 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * reportsBenchPuts *
                          std::int64_t(reportsBenchAttachmentSize));
}
BENCHMARK(attachmentPutsThroughTheClient)->Unit(benchmark::kMillisecond)->UseRealTime();

// Claims the whole reply body as handled; returning a smaller count would make libcurl fail the
// transfer.
size_t reportsBenchDiscard(char*, size_t size, size_t count, void*) { return size * count; }
// Borrows the bytes, which must outlive the transfer, and remembers how far libcurl has read.
struct ReportsBenchUpload {
  const base::Bytes* bytes;
  std::size_t offset = 0;
};
// Hands over as much as fits. With a 65,536-byte buffer, 10,000,000 bytes take 152 full calls and
// one of 38,528; after that it returns 0, which libcurl takes as the end.
size_t reportsBenchRead(char* buffer, size_t size, size_t count, void* context) {
  auto* upload = static_cast<ReportsBenchUpload*>(context);
  // The offset never passes the size, so this unsigned subtraction cannot wrap.
  const std::size_t length = std::min(size * count, upload->bytes->size() - upload->offset);
  if (length > 0) std::memcpy(buffer, upload->bytes->data() + upload->offset, length);
  upload->offset += length;
  return length;
}

void attachmentPutsThroughLibcurlAlone(benchmark::State& state) {
  ReportsBenchServer server(ReportsBenchServer::Connections::keptOpen);
  const auto bytes = reportsBenchBytes(reportsBenchAttachmentSize);
  const std::string address = server.address("store/attachment?sig=1");
  // One handle serves every put, so libcurl can reuse its connection instead of repeating the TLS
  // handshake.
  CURL* handle = curl_easy_init();
  // The empty "Expect:" stops libcurl from adding that header and waiting for a 100 Continue
  // before sending the body.
  curl_slist* headers = curl_slist_append(curl_slist_append(nullptr, "Expect:"), "Content-Type: audio/mp4");
  curl_easy_setopt(handle, CURLOPT_CAINFO, server.certificateFile().c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, reportsBenchDiscard);
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
  // Gives libcurl the body length in advance; the option requires a curl_off_t, hence the cast.
  curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
  curl_easy_setopt(handle, CURLOPT_READFUNCTION, reportsBenchRead);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < reportsBenchPuts; ++i) server.answer({200, {}, ""});
    state.ResumeTiming();
    for (int i = 0; i < reportsBenchPuts; ++i) {
      // A new struct for each put starts at offset 0; a reused one would already be at its end and
      // supply nothing.
      ReportsBenchUpload upload{&bytes};
      // A pointer to a loop local is enough because curl_easy_perform blocks until the transfer is
      // over.
      curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
      benchmark::DoNotOptimize(curl_easy_perform(handle));
    }
  }
  // libcurl does not copy the header list, so it is freed after the handle that refers to it.
  curl_easy_cleanup(handle);
  curl_slist_free_all(headers);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * reportsBenchPuts *
                          std::int64_t(reportsBenchAttachmentSize));
}
BENCHMARK(attachmentPutsThroughLibcurlAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The service double's data side beside plain copies of the same bytes, taking turns in one run: paging an
// account's 100,000 rows at 200 a page, beside copying the same rows out of a vector in pages of
// 200 (goal: within 3x); committing a 256 MiB recording in 8 MiB parts and reading it back in 8 MiB
// ranges, beside copying the same bytes in and out with memcpy (goal: within 2x). Peak memory of
// the process is reported with each ("peakMiB").

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/DoubleBenchSignUp.hpp"
#include "bench/PairedRounds.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesObjects.hpp"

namespace {

using namespace tallowmere;

// 100,000 rows at 200 a page make 500 full pages.
constexpr std::int64_t dataBenchRows = 100'000;
constexpr std::int64_t dataBenchPage = 200;
constexpr std::int64_t dataBenchPartSize = 8'388'608;
// Has to be a whole multiple of the part size, since the number of parts comes from an integer
// division: 256 MiB / 8 MiB = 32.
constexpr std::int64_t dataBenchRecordingBytes = 256 * 1'048'576;

// Reads the process's peak resident size from Linux's /proc. The text after "VmHWM:" is a number
// in kB, which stod reads up to the unit: 524288 kB gives 512 MiB. The peak never falls, so a
// benchmark that runs second also reports what the first one reached. Gives 0 where the file or
// the line is missing.
double dataBenchPeakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// A signed-up account on its own fresh double, holding one committed details object. Both
// benchmarks start from it, so neither sees the other's rows.
struct DataBenchAccount {
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  std::string email = "ada@example.com";
  std::string token;
  base::UUID record = base::UUID::random();

  DataBenchAccount() {
    // The token has to be there before storeDetails, which opens its upload with it.
    token = bench::signUpOnTheDouble(*service, email, base::UUID::random());
    storeDetails();
  }

  std::string now() const { return Wire::momentText(std::chrono::system_clock::now()); }

  // A record's details, which a recording upload needs to belong to.
  void storeDetails() {
    const auto text = base::bytesOf("details");
    // The upload takes three steps: start it with the declared size, put the bytes at the address
    // received, commit by the upload's id. A failure at any step aborts the program, because
    // without these details there is nothing to measure against.
    auto started = service->objects().startUpload(
        token, SyncUpload{SyncObjectKind::details, record, record, now(), now(), "sealed", 1, std::ssize(text), 0});
    if (!started || !service->objects().putObject(text, started->url) ||
        !service->objects().commitUpload(token, started->uploadID))
      std::abort();
  }
};

void pagingTheDoublesChanges(benchmark::State& state) {
  DataBenchAccount account;
  // Starts at 1 because the account's own details already make one row: 1 + 99,999 scripted rows
  // give the 100,000 that the step checks for.
  for (std::int64_t i = 1; i < dataBenchRows; ++i)
    account.service->objects().scriptRow(account.email, SyncObjectKind::details, base::UUID::random(), account.record);
  // Taken before the rounds, so that the plain side copies from a ready vector and pays nothing
  // for fetching it.
  const auto rows = account.service->objects().objectRows(account.email);
  bench::runPaired(state, {[&] {
                     std::int64_t received = 0;
                     std::int64_t after = 0;
                     // Each page hands over the position for the next one, and the double's
                     // `hasMore` ends the walk. A refused page leaves the step at once with an
                     // error.
                     for (bool more = true; more;) {
                       auto page = account.service->objects().changes(account.token, after, dataBenchPage);
                       if (!page) return state.SkipWithError("a page was refused");
                       received += std::ssize(page->changes);
                       after = page->nextAfter;
                       more = page->hasMore;
                     }
                     // Without this count, a double that dropped rows would merely look faster.
                     if (received != dataBenchRows) state.SkipWithError("the pages did not hold every row");
                   }},
                   {[&] {
                     for (std::size_t at = 0; at < rows.size(); at += dataBenchPage) {
                       const auto end = std::min(rows.size(), at + dataBenchPage);
                       // Builds a new vector for each page, so the plain side pays for an
                       // allocation and for copying each row, as a pager must at the least.
                       std::vector<SyncObjectRow> page(rows.begin() + static_cast<std::ptrdiff_t>(at),
                                                       rows.begin() + static_cast<std::ptrdiff_t>(end));
                       benchmark::DoNotOptimize(page.data());
                     }
                   }},
                   {.goal = 3});
  state.counters["peakMiB"] = dataBenchPeakMiB();
}
// One iteration with manual time: runPaired gets the state and does the timing, as nothing here
// loops over it.
BENCHMARK(pagingTheDoublesChanges)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The sealed layout the double takes: part 1 carries the 76-byte header, every part 28 bytes more.
std::int64_t dataBenchPartLength(std::int64_t part, std::int64_t parts) {
  // The last part takes what the others leave. With 32 even parts that is again 8,388,608 bytes,
  // so part 1 is 8,388,712 long and every other part 8,388,636.
  const std::int64_t plain =
      part < parts ? dataBenchPartSize : dataBenchRecordingBytes - (parts - 1) * dataBenchPartSize;
  return plain + 28 + (part == 1 ? 76 : 0);
}

// Beside the same bytes copied into a held buffer part by part, and out of it range by range.
void committingAndReadingARecording(benchmark::State& state) {
  // Each step uploads the recording, commits it and reads it back through its download address.
  // The sealed size declared at the start must equal the sum of the part lengths: 268,435,456 + 28
  // × 32 + 76 = 268,436,428.
  DataBenchAccount account;
  const std::int64_t parts = dataBenchRecordingBytes / dataBenchPartSize;
  const std::int64_t sealedSize = dataBenchRecordingBytes + 28 * parts + 76;
  // The bodies are made once, so the run measures the double's copies, not the benchmark's.
  std::map<std::int64_t, base::Bytes> bodies;
  // Leaves three bodies under the keys 1, 2 and `parts`; try_emplace builds nothing when the key
  // is taken, so all middle parts share key 2. That holds about 24 MiB instead of 256, which
  // matters to the reported peak.
  for (std::int64_t part = 1; part <= parts; ++part)
    bodies.try_emplace(part == 1       ? 1
                       : part == parts ? parts
                                       : 2,
                       static_cast<std::size_t>(dataBenchPartLength(part, parts)), std::uint8_t{0x5A});
  // The revision the next upload builds on: 0 at first, then the one the last commit returned,
  // since every step replaces the same file. The variable does not disturb `base::UUID` below, as
  // lookup before `::` ignores variables.
  std::int64_t base = 0;
  const auto file = base::UUID::random();
  const base::Bytes part(static_cast<std::size_t>(dataBenchPartSize + 104), 0x5A);
  // The same length as `sealedSize`, with the 32 parts written out; a change to the sizes above
  // has to be carried over here.
  base::Bytes held(static_cast<std::size_t>(dataBenchRecordingBytes + 28 * 32 + 76));
  bench::runPaired(state, {[&] {
                     auto id = account.service->recordings().startRecordingUpload(
                         account.token, RecordingUpload{SyncObjectKind::audio, file, account.record, account.now(),
                                                        account.now(), "m4a", 1, sealedSize, base, dataBenchPartSize});
                     if (!id) return state.SkipWithError("the double refused the recording");
                     // Asks for addresses in batches, both ends included, with the last batch cut
                     // at `parts`. Were the limit 10, the batches would be 1–10, 11–20, 21–30 and
                     // 31–32.
                     for (std::int64_t from = 1; from <= parts; from += FakeService::mostPartAddresses) {
                       auto addresses = account.service->recordings().partAddresses(
                           account.token, *id, from, std::min(parts, from + FakeService::mostPartAddresses - 1));
                       if (!addresses) return state.SkipWithError("the double refused the recording");
                       for (const auto& address : *addresses) {
                         // Must choose the key exactly as the loop that filled `bodies` did, or
                         // `at` throws.
                         const auto& body = bodies.at(address.part == 1 ? 1 : address.part == parts ? parts : 2);
                         if (!account.service->recordings().putPart(body, address.url))
                           return state.SkipWithError("the double refused the recording");
                       }
                     }
                     auto revision = account.service->objects().commitUpload(account.token, *id);
                     if (!revision) return state.SkipWithError("the double refused the recording");
                     base = *revision;
                     auto row = account.service->objects().object(account.token, SyncObjectKind::audio, file);
                     if (!row || !row->downloadURL) return state.SkipWithError("the double refused the recording");
                     // The ranges run over the sealed bytes, not the plain ones, so there are 33:
                     // 32 full ones and a last one of 972 bytes.
                     for (std::int64_t lower = 0; lower < sealedSize; lower += dataBenchPartSize) {
                       auto range = account.service->recordings().getRange(
                           *row->downloadURL, {lower, std::min(sealedSize, lower + dataBenchPartSize)});
                       // Two checks, because the call can fail and can also succeed without
                       // holding any bytes.
                       if (!range || !*range) return state.SkipWithError("the double refused the recording");
                       benchmark::DoNotOptimize((*range)->data());
                     }
                   }},
                   {[&] {
                     // The min keeps the last copy inside `held`, where only 972 bytes remain.
                     for (std::size_t at = 0; at < held.size(); at += static_cast<std::size_t>(dataBenchPartSize))
                       std::memcpy(held.data() + at, part.data(), std::min(held.size() - at, part.size()));
                     for (std::size_t at = 0; at < held.size(); at += static_cast<std::size_t>(dataBenchPartSize)) {
                       // A fresh buffer for each range, so that the plain side also allocates what
                       // it reads out.
                       base::Bytes out(
                           held.begin() + static_cast<std::ptrdiff_t>(at),
                           held.begin() + static_cast<std::ptrdiff_t>(std::min(held.size(), at + dataBenchPartSize)));
                       benchmark::DoNotOptimize(out.data());
                     }
                   }},
                   {.bytesPerStep = dataBenchRecordingBytes, .goal = 2});
  state.counters["peakMiB"] = dataBenchPeakMiB();
}
BENCHMARK(committingAndReadingARecording)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

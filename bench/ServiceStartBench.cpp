// tallowmere-service's start on a SQLite data folder of 10,000 and 100,000 stored objects of 100 kB
// each (1 GB and 10 GB of bodies), the rows and bodies as the service keeps them: the start's time
// (the store opened, every row read into the tables, the bodies no row names removed) at both
// sizes, and how it grows between them (its exponent). Goal: under 2 s at 100,000 objects and
// 10 GB. Beside it, the anchor: the same rows read with every body read whole and hashed (the
// store's checked read, which `tallowmere-service check` makes).
//
// Each body is a file of its own with a distinct first stretch and a hole after it (a sparse
// file), so that 10 GB of bodies take a few hundred MB of the disk; the folder is removed after.
// The page cache holds the folder's files: a start after a reboot reads its rows from the disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/ServiceRules/SharedCopies.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/Store/StateRows.hpp"

namespace {

using namespace tallowmere;

constexpr std::size_t serviceStartBodySize = 100'000;
constexpr double serviceStartMostSeconds = 2.0;

// A data folder of `count` objects under /tmp, removed with this object.
class ServiceStartFolder {
 public:
  explicit ServiceStartFolder(int count) {
    char pattern[] = "/tmp/tallowmere-startbench-XXXXXX";
    root_ = ::mkdtemp(pattern);
    auto store = service::SQLiteServiceStore::open(root_ / "data");
    if (!store) std::abort();
    service::stateRows::Tables tables;
    const auto bodies = root_ / "data" / "bodies";
    base::Bytes first(serviceStartBodySize, 0);
    // Spread over a hundred accounts, as a service of many people holds them.
    std::vector<base::UUID> accounts;
    for (int i = 0; i < 100; ++i) accounts.push_back(base::UUID::random());
    for (int i = 0; i < count; ++i) {
      // Distinct bytes up front, zeros after: the digest of the whole, the file sparse.
      const std::string mark = "object " + std::to_string(i) + " of the start's benchmark";
      std::copy(mark.begin(), mark.end(), first.begin());
      const std::string digest = service::stateRows::digestOf(SharedBytes(first));
      const auto file = bodies / digest;
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 || ::write(fd, first.data(), mark.size()) != static_cast<ssize_t>(mark.size()) ||
          ::ftruncate(fd, serviceStartBodySize) != 0)
        std::abort();
      ::close(fd);
      SyncObjectRow row;
      row.kind = SyncObjectKind::audio;
      row.objectID = base::UUID::random();
      row.recordID = row.objectID;
      row.createdAt = row.updatedAt = "2026-06-01T10:00:00.000Z";
      row.deviceID = accounts[0];
      row.size = serviceStartBodySize;
      row.revision = i + 1;
      tables.data.objects[accounts[i % accounts.size()]].insert_or_assign(
          tableKey(row.kind, row.objectID), RulesStored{row, SharedBytes::inFile(file.string(), serviceStartBodySize)});
    }
    // Named by their files, the bodies are neither hashed nor written again here.
    if (!(*store)->commit(service::stateRows::changes({}, tables))) std::abort();
  }
  ~ServiceStartFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ServiceStartFolder(const ServiceStartFolder&) = delete;
  ServiceStartFolder& operator=(const ServiceStartFolder&) = delete;

  std::filesystem::path data() const { return root_ / "data"; }

 private:
  std::filesystem::path root_;
};

double serviceStartSecondsSince(std::chrono::steady_clock::time_point began) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// The service's start as its program makes it: the store opened and the kept service on it.
double serviceStartSeconds(const ServiceStartFolder& folder) {
  const auto began = std::chrono::steady_clock::now();
  auto store = service::SQLiteServiceStore::open(folder.data());
  if (!store) std::abort();
  auto kept = service::KeptService::open(std::move(*store), "https://127.0.0.1/", [](const RulesSentCode&) {});
  if (!kept || !(*kept)->setAsideAtStart().empty()) std::abort();
  const double seconds = serviceStartSecondsSince(began);
  kept->reset();
  return seconds;
}

// The anchor: the rows read with every body read whole and hashed, as a start once did.
double serviceStartReadAndHashSeconds(const ServiceStartFolder& folder) {
  const auto began = std::chrono::steady_clock::now();
  auto store = service::SQLiteServiceStore::open(folder.data());
  if (!store) std::abort();
  auto rows = (*store)->rows();
  if (!rows) std::abort();
  auto& bodies = **store;
  const auto loaded =
      service::stateRows::tables(*rows, [&](const std::string& digest) -> std::expected<SharedBytes, std::string> {
        auto body = bodies.body(digest);
        if (!body) return std::unexpected(body.error().reason);
        return std::move(*body);
      });
  if (!loaded.damaged.empty()) std::abort();
  return serviceStartSecondsSince(began);
}

void theServiceStartsAtTenAndAHundredThousandObjects(benchmark::State& state) {
  for (auto _ : state) {
    double small = 0, large = 0, smallAnchor = 0, largeAnchor = 0;
    {
      ServiceStartFolder folder(10'000);
      serviceStartSeconds(folder);  // the rows in the page cache, as for every later start
      small = serviceStartSeconds(folder);
      smallAnchor = serviceStartReadAndHashSeconds(folder);
    }
    {
      ServiceStartFolder folder(100'000);
      serviceStartSeconds(folder);
      large = serviceStartSeconds(folder);
      largeAnchor = serviceStartReadAndHashSeconds(folder);
    }
    state.SetIterationTime(large);
    state.counters["start10kMs"] = small * 1000;
    state.counters["start100kMs"] = large * 1000;
    state.counters["exponent"] = std::log(large / small) / std::log(10.0);
    state.counters["readAndHash10kMs"] = smallAnchor * 1000;
    state.counters["readAndHash100kMs"] = largeAnchor * 1000;
    state.counters["readAndHashExponent"] = std::log(largeAnchor / smallAnchor) / std::log(10.0);
    state.counters["bodiesGB100k"] = 100'000.0 * serviceStartBodySize / 1e9;
    const bool met = large < serviceStartMostSeconds;
    char label[96];
    std::snprintf(label, sizeof label, "goal start at 100,000 objects and 10 GB < %.0f s: %s", serviceStartMostSeconds,
                  met ? "met" : "missed");
    state.SetLabel(label);
    state.counters["goal"] = serviceStartMostSeconds;
    state.counters["goalMet"] = met ? 1 : 0;
  }
}
BENCHMARK(theServiceStartsAtTenAndAHundredThousandObjects)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

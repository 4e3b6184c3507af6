// The record store at library size: 5,000 records, 2,000 people, 50,000 links, in a folder of the
// run's own. The store works on its own queue, so the figures are of the whole process's CPU.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "bench/RunFolder.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/RecordRows.hpp"

namespace {

using namespace tallowmere;

class SilentLog final : public StoreLog {
 public:
  void record(const StoreLogLine&) override {}
};

// The same kind and number give the same ID, so a link can name its record and person by building
// their IDs again, while the kind keeps equal numbers apart. Kind 1 and number 42 give
// 00000001-0000-4000-8000-000000000042: 36 characters, which fit the buffer with their closing
// zero. Both numbers must be non-negative, or the text is no longer a UUID to parse.
base::UUID storeBenchID(int kind, int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08d-0000-4000-8000-%012d", kind, n);
  return *base::UUID::fromText(text);
}

RecordRow record(int n) {
  RecordRow row;
  row.id = storeBenchID(1, n);
  row.createdAt = marlowgate::Timestamp{1'700'000'000'000 + n * 1000LL, 3600};
  row.updatedAt = row.createdAt;
  row.deviceID = storeBenchID(9, 1);
  row.folderPath = "/home/ada/Recordings/2026-06-09 Meeting " + std::to_string(n);
  row.title = "Weekly planning " + std::to_string(n);
  // Records start a day apart: record 3 starts 259,200,000 ms after record 0. The LL matters,
  // since from n = 25 on the product no longer fits a 32-bit int.
  row.startedAt = marlowgate::Timestamp{1'700'000'000'000 + n * 86'400'000LL, 3600};
  row.length = 1800.5;
  row.state = RecordRow::State::named;
  row.audioAvailable = true;
  row.voices = 4;
  row.voicesNamed = 3;
  row.detailsUpdatedAt = row.updatedAt;
  row.imageCount = 2;
  row.imageStack = {{storeBenchID(4, n), "a.png"}, {storeBenchID(5, n), "b.png"}};
  return row;
}

std::shared_ptr<RecordStore> libraryStore() {
  // Built on the first call and then shared by all three benchmarks. Each calls this before its
  // timed loop, so filling the store is not timed. The rewrites leave their new lengths behind,
  // but add and remove no rows.
  static std::shared_ptr<RecordStore> store = [] {
    const auto folder = bench::runFolder("tallowmere-store-bench");
    auto opening = RecordStore::open(folder / "record-store.sqlite", storeBenchID(9, 1), std::make_shared<SilentLog>(),
                                     std::make_shared<base::SystemClock>());
    auto made = std::get<RecordStore::Ready>(opening).store;
    made->write([](SQLiteConnection& db) -> SQLResult<bool> {
      for (int n = 0; n < 5000; ++n) (void)RecordRows::insertRecord(db, record(n));
      for (int n = 0; n < 2000; ++n) {
        PersonRow person;
        person.id = storeBenchID(2, n);
        person.createdAt = person.updatedAt = marlowgate::Timestamp{1'700'000'000'000, 0};
        person.deviceID = storeBenchID(9, 1);
        person.name = "Person " + std::to_string(n);
        person.nameKey = "person " + std::to_string(n);
        (void)RecordRows::insertPerson(db, person);
      }
      // Each record gets ten links and each person 25. A record's links lie 5,000 apart, which
      // moves the person by 35,000 % 2000 = 1000, so its ten links alternate between two people:
      // links 0, 5000 and 10,000 join record 0 to persons 0, 1000 and 0.
      for (int n = 0; n < 50'000; ++n) {
        RecordPersonLink link{storeBenchID(3, n),
                              marlowgate::Timestamp{1'700'000'000'000, 0},
                              marlowgate::Timestamp{1'700'000'000'000, 0},
                              std::nullopt,
                              storeBenchID(9, 1),
                              storeBenchID(1, n % 5000),
                              storeBenchID(2, (n * 7) % 2000),
                              RecordPersonLink::Role::attendee,
                              storeBenchID(6, n),
                              std::nullopt};
        (void)RecordRows::insertLink(db, link);
      }
      // False leaves out the publish, as in rewriteEveryRecord.
      return false;
    });
    return made;
  }();
  return store;
}

// What every publish reads: the whole live library.
void snapshotOfTheLibrary(benchmark::State& state) {
  auto store = libraryStore();
  for (auto _ : state) {
    auto snapshot = store->snapshot();
    benchmark::DoNotOptimize(snapshot.records.size() + snapshot.links.size());
  }
}
BENCHMARK(snapshotOfTheLibrary)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A reconciliation-sized write: every record rewritten in one transaction, then published.
void rewriteEveryRecordAndPublish(benchmark::State& state) {
  auto store = libraryStore();
  std::size_t seen = 0;
  store->onChange([&](const RecordStoreSnapshot& snapshot) { seen = snapshot.records.size(); });
  std::vector<RecordRow> rows;
  for (int n = 0; n < 5000; ++n) rows.push_back(record(n));
  for (auto _ : state) {
    store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      for (auto& row : rows) {
        // The rows are kept between passes, so the length goes from 1801.5 to 1802.5 and on, and
        // no pass writes the same values as the one before it.
        row.length += 1;
        // The first failed update ends the pass, and its error becomes the result handed to write.
        if (auto done = RecordRows::updateRecord(db, row); !done) return std::unexpected(done.error());
      }
      // True is what asks for the publish, the one difference from the write in
      // rewriteEveryRecord.
      return true;
    });
  }
  benchmark::DoNotOptimize(seen);
}
BENCHMARK(rewriteEveryRecordAndPublish)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same rewrite without the publish, to show what the write alone costs.
void rewriteEveryRecord(benchmark::State& state) {
  auto store = libraryStore();
  std::vector<RecordRow> rows;
  for (int n = 0; n < 5000; ++n) rows.push_back(record(n));
  for (auto _ : state) {
    auto outcome = RecordStore::Outcome::failed;
    outcome = store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      for (auto& row : rows) {
        row.length += 1;
        if (auto done = RecordRows::updateRecord(db, row); !done) return std::unexpected(done.error());
      }
      return false;
    });
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(rewriteEveryRecord)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

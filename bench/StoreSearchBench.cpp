// The record store's search and reconciliation at library size, each beside the plain SQLite work
// on the same file through the sqlite3 C API, in folders of the run's own:
// - search over 500,000 indexed lines (5,000 records of 100 lines), warm and just after opening,
//   and the records a search finds, each once, however many lines match;
// - reconciling a scan of 5,000 unchanged records (two attendees each). The "changes" counter is
//   the number of rows a run wrote: an unchanged library must cost one (the store row's
//   reconciliation time).
// The store works on its own queue, so every figure here is wall time, the plain twins' too. The
// searches just after opening also count the CPU time of the whole process (the store's thread with
// it), which a busy machine disturbs less than the wall time, and its page faults: memory a thread
// touches for the first time, which is most of what a first search costs.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/SerialQueue.hpp"
#include "bench/RunFolder.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Store/Folders/Reconciler.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace {

using namespace tallowmere;

class SearchQuietLog final : public StoreLog {
 public:
  void record(const StoreLogLine&) override {}
};

base::UUID numberedID(int kind, int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08d-0000-4000-8000-%012d", kind, n);
  return *base::UUID::fromText(text);
}

const base::UUID device = numberedID(9, 1);
constexpr int records = 5000;
constexpr int linesPerRecord = 100;

std::shared_ptr<RecordStore> openFresh(const std::filesystem::path& folder) {
  auto opening = RecordStore::open(folder / "record-store.sqlite", device, std::make_shared<SearchQuietLog>(),
                                   std::make_shared<base::SystemClock>());
  return std::get<RecordStore::Ready>(opening).store;
}

// ---- search

// A small fixed vocabulary of made-up words, drawn with a skew so that some words are common.
struct Words {
  std::vector<std::string> vocabulary;
  std::uint64_t seed = 12345;
  Words() {
    const char* syllables[] = {"ka", "lo", "mi", "ren", "to", "sa", "vel", "du", "an", "or", "pe", "qui"};
    for (int a = 0; a < 12; ++a)
      for (int b = 0; b < 12; ++b)
        for (int c = 0; c < 12; ++c) vocabulary.push_back(std::string(syllables[a]) + syllables[b] + syllables[c]);
  }
  std::uint64_t next() {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  }
  // Line n of record r: "the", eleven skewed words, and the marked words of the benchmark.
  std::string line(int r, int n) {
    std::string text = "the";
    for (int i = 0; i < 11; ++i) {
      const auto a = next() % vocabulary.size();
      const auto b = next() % vocabulary.size();
      text += ' ';
      text += vocabulary[std::min(a, b) % 200 == 0 ? a : std::min(a, b)];
    }
    if ((r * linesPerRecord + n) % 50 == 0) text += " budget";             // 10,000 lines
    if ((r * linesPerRecord + n) % 45 == 0) text += " forecast";           // about 11,000 lines
    if ((r * linesPerRecord + n) % 25'000 == 7) text += " Zanzibar café";  // 20 lines
    return text;
  }
};

const std::filesystem::path& searchFile() {
  static const std::filesystem::path file = [] {
    const auto folder = bench::runFolder("tallowmere-search-bench");
    auto store = openFresh(folder);
    Words words;
    store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      for (int r = 0; r < records; ++r) {
        RecordRow row;
        row.id = numberedID(1, r);
        row.createdAt = row.updatedAt = marlowgate::Timestamp{1'700'000'000'000, 3600};
        row.deviceID = device;
        row.folderPath = "/home/ada/Recordings/" + std::to_string(r);
        row.title = "Meeting " + std::to_string(r);
        row.startedAt = marlowgate::Timestamp{1'700'000'000'000 + r * 3'600'000LL, 3600};
        row.state = RecordRow::State::transcribed;
        row.detailsUpdatedAt = row.updatedAt;
        if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
        std::vector<RecordStoreIndex::Turn> turns;
        for (int n = 0; n < linesPerRecord; ++n)
          turns.push_back({n * 12.5, "voice:" + std::to_string(n % 4), words.line(r, n)});
        if (auto done = RecordStoreIndex::replace(db, row.id, turns, row.updatedAt); !done)
          return std::unexpected(done.error());
      }
      return false;
    });
    return folder / "record-store.sqlite";
  }();
  return file;
}

std::shared_ptr<RecordStore> searchStore() {
  static std::shared_ptr<RecordStore> store = [] {
    const auto& file = searchFile();
    auto opening =
        RecordStore::open(file, device, std::make_shared<SearchQuietLog>(), std::make_shared<base::SystemClock>());
    return std::get<RecordStore::Ready>(opening).store;
  }();
  return store;
}

const char* const queries[] = {"zanzibar", "budget", "budget forecast", "the"};

// Page faults of the whole process so far: memory touched for the first time costs one each.
long pageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// The store's search: the text split and quoted, the query run on the store queue, hits decoded.
void storeSearch(benchmark::State& state) {
  auto store = searchStore();
  const std::string text = queries[state.range(0)];
  std::size_t hits = 0;
  for (auto _ : state) {
    hits = store->index().search(text).size();
    benchmark::DoNotOptimize(hits);
  }
  state.SetLabel(text);
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(storeSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library's search: every live record with a matching line, each once, however many lines
// match ("the" is in every line of every record), from which records say which words. Beside
// `storeSearch` on the same texts.
void storeSearchRecords(benchmark::State& state) {
  auto store = searchStore();
  const std::string text = queries[state.range(0)];
  std::size_t records = 0;
  for (auto _ : state) {
    records = store->index().recordsSaying(text).size();
    benchmark::DoNotOptimize(records);
  }
  state.SetLabel(text);
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(storeSearchRecords)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times the first search of something just opened, over and over: `open()` (not timed) makes it
// and answers the search to run once. Before each search, the memory freed so far goes back to the
// system, as after a launch: otherwise a search reuses pages an earlier one touched, and whichever
// side happens to run on the thread that freed them looks faster than it would be after a launch.
template <typename Open>
void timeFirstSearches(benchmark::State& state, Open open) {
  std::size_t hits = 0;
  long faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto opened = open();
    malloc_trim(0);
    const long before = pageFaults();
    state.ResumeTiming();
    hits = opened.search();
    state.PauseTiming();
    faults += pageFaults() - before;
    opened = {};
    state.ResumeTiming();
  }
  state.SetLabel(queries[state.range(0)]);
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

// The first search after the store opens, before any page of the file is in its memory: what the
// first letters typed after launch wait for.
void storeSearchJustOpened(benchmark::State& state) {
  struct Opened {
    std::shared_ptr<RecordStore> store;
    std::string text;
    std::size_t search() { return store->index().search(text).size(); }
  };
  timeFirstSearches(state, [&] {
    auto opening = RecordStore::open(searchFile(), device, std::make_shared<SearchQuietLog>(),
                                     std::make_shared<base::SystemClock>());
    return Opened{std::get<RecordStore::Ready>(opening).store, queries[state.range(0)]};
  });
}
BENCHMARK(storeSearchJustOpened)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same statement and match expression on the same file, straight through the C API, on a
// connection set up as the store's is.
struct PlainSearch {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;

  PlainSearch() {
    sqlite3_open_v2(searchFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    // The store reads its store row while it opens, which loads the schema; so does the twin.
    sqlite3_exec(db, "SELECT deviceID FROM store", nullptr, nullptr, nullptr);
  }
  ~PlainSearch() {
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  // Prepared at its first use and kept, as the store keeps its statements.
  std::size_t run(const std::string& expression) {
    if (!statement)
      sqlite3_prepare_v2(db,
                         "SELECT turnRecords.recordID, turns.start FROM turnIndex CROSS JOIN turns ON turns.id = "
                         "turnIndex.rowid CROSS JOIN turnRecords ON turnRecords.id = turns.recordRef CROSS JOIN "
                         "records ON records.id = turnRecords.recordID WHERE turnIndex MATCH ? "
                         "AND records.deletedAt IS NULL ORDER BY turnIndex.rowid DESC LIMIT ?",
                         -1, &statement, nullptr);
    sqlite3_reset(statement);
    sqlite3_bind_text(statement, 1, expression.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 2, RecordStoreSearch::hitLimit);
    std::size_t hits = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
      benchmark::DoNotOptimize(sqlite3_column_double(statement, 1));
      ++hits;
    }
    return hits;
  }
};

std::string expressionOf(const char* query) {
  return RecordStoreSearch::matchExpression(RecordStoreSearch::terms(query));
}

void plainSQLiteSearch(benchmark::State& state) {
  searchStore();
  PlainSearch plain;
  const auto expression = expressionOf(queries[state.range(0)]);
  std::size_t hits = plain.run(expression);
  for (auto _ : state) hits = plain.run(expression);
  state.SetLabel(queries[state.range(0)]);
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(plainSQLiteSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain twin of the first search after opening: a new connection, its first statement.
void plainSQLiteSearchJustOpened(benchmark::State& state) {
  searchStore();
  struct Opened {
    std::unique_ptr<PlainSearch> plain;
    std::string expression;
    std::size_t search() { return plain->run(expression); }
  };
  timeFirstSearches(state, [&] {
    return Opened{std::make_unique<PlainSearch>(), expressionOf(queries[state.range(0)])};
  });
}
BENCHMARK(plainSQLiteSearchJustOpened)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The plain twin as the store runs it: the connection opened on this thread, its first statement
// run on a new queue's thread, which costs it the same two wake-ups as the store's search.
void plainSQLiteSearchJustOpenedOnAQueue(benchmark::State& state) {
  searchStore();
  struct Opened {
    std::unique_ptr<PlainSearch> plain;
    std::unique_ptr<base::SerialQueue> queue;
    std::string expression;
    std::size_t search() {
      return queue->sync([&] { return plain->run(expression); });
    }
  };
  timeFirstSearches(state, [&] {
    return Opened{std::make_unique<PlainSearch>(), std::make_unique<base::SerialQueue>("bench.plain-search"),
                  expressionOf(queries[state.range(0)])};
  });
}
BENCHMARK(plainSQLiteSearchJustOpenedOnAQueue)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// ---- reconciling an unchanged library

struct SearchLibrary {
  std::shared_ptr<RecordStore> store;
  base::SystemClock clock;
  OwnWrites ownWrites{clock};
  base::FileLocks locks;
  TranscriptStore transcripts{ownWrites, clock, locks};
  std::unique_ptr<Reconciler> reconciler;
  RecordingStore::Scan scan;
};

SearchLibrary& library() {
  static SearchLibrary* made = [] {
    auto* l = new SearchLibrary;
    const auto folder = bench::runFolder("tallowmere-reconcile-bench");
    l->store = openFresh(folder);
    l->reconciler = std::make_unique<Reconciler>(l->store, std::make_shared<SearchQuietLog>(),
                                                 std::make_shared<base::SystemClock>(), l->transcripts);
    const auto recordings = folder / "Recordings";
    l->scan.lookedIn = {{recordings, true}};
    for (int r = 0; r < records; ++r) {
      RecordingDetails d;
      d.id = numberedID(1, r);
      d.createdAt = d.updatedAt = marlowgate::Timestamp{1'700'000'000'000, 3600};
      d.startedAt = marlowgate::Timestamp{1'700'000'000'000 + r * 3'600'000LL, 3600};
      d.state = RecordingDetails::State::finished;
      d.endReason = RecordingDetails::EndReason::finished;
      d.length = marlowgate::Seconds(1800);
      d.title = "Meeting " + std::to_string(r);
      for (int a = 0; a < 2; ++a)
        d.attendees.push_back({numberedID(3, r * 2 + a), d.createdAt, d.createdAt, std::nullopt,
                               "Person " + std::to_string((r * 7 + a) % 2000)});
      l->scan.recordings.push_back({FoundRecording::Readable{d, recordings / std::to_string(r)}});
      l->scan.audioPresent[d.id] = true;
    }
    l->reconciler->reconcile(l->scan, std::nullopt, "Ada", false);  // adopts everything once
    return l;
  }();
  return *made;
}

std::int64_t totalChanges(RecordStore& store) {
  std::int64_t changes = 0;
  store.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto value = db.scalar("SELECT total_changes()"); value && *value)
      changes = stored::readWhole(**value).value_or(0);
    return false;
  });
  return changes;
}

void reconcileUnchangedLibrary(benchmark::State& state) {
  auto& l = library();
  std::int64_t written = 0;
  for (auto _ : state) {
    const auto before = totalChanges(*l.store);
    auto outcome = l.reconciler->reconcile(l.scan, std::nullopt, "Ada", false);
    benchmark::DoNotOptimize(outcome);
    written = totalChanges(*l.store) - before;
  }
  state.counters["changes"] = static_cast<double>(written);
}
BENCHMARK(reconcileUnchangedLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reads an unchanged run cannot do without, on the same file: every records row, each
// record's live attendee links and image rows, the people of each attendee's key, and the one
// write of the reconciliation time, in one transaction.
void plainSQLiteReconcileReads(benchmark::State& state) {
  auto& l = library();
  sqlite3* db = nullptr;
  sqlite3_open_v2(l.store->url().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  // Each statement prepared once and kept, as the store keeps its statements.
  std::map<std::string, sqlite3_stmt*> kept;
  auto each = [&](const char* sql, const std::vector<std::string>& values) {
    auto& statement = kept[sql];
    if (!statement) sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    sqlite3_reset(statement);
    for (std::size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(statement); ++c)
        benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
  };
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    each("SELECT * FROM records WHERE 1 ORDER BY startedAtMilliseconds DESC, id", {});
    for (const auto& found : l.scan.recordings) {
      const auto& d = found.readable()->details;
      const auto id = d.id.text();
      each("SELECT * FROM recordPeople WHERE recordID = ? AND role = 'attendee' AND deletedAt IS NULL ORDER BY rowid",
           {id});
      for (const auto& a : d.attendees)
        each("SELECT * FROM people WHERE nameKey = ? AND deletedAt IS NULL ORDER BY nameKey, id",
             {"person " + a.name.substr(7)});
      each("SELECT * FROM images WHERE recordID = ? ORDER BY time IS NULL, time, createdAt, id", {id});
    }
    each("UPDATE store SET lastReconciledAt = ?", {"2026-12-16T23:00:00.000+00:00"});
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  for (auto& [sql, statement] : kept) sqlite3_finalize(statement);
  sqlite3_close(db);
}
BENCHMARK(plainSQLiteReconcileReads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

#include "core/Store/Search/WaitingLines.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/Store/Search/ConnectionData.hpp"

namespace tallowmere::WaitingLines {

namespace {

struct Held {
  std::vector<Line> lines;  // in the order held
  // The runs of consecutive keys held, each a stretch of `lines` from `from` on: a batch holds its
  // records' lines a record's run at a time, each run by rising key, the runs in any order. A read
  // walks the runs by their first key, so no line is moved to put them in order.
  struct Run {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::size_t from = 0;
  };
  std::vector<Run> runs;
  bool inOrder = true;  // the runs, by rising first key

  void clear() {
    lines.clear();
    runs.clear();
    inOrder = true;
  }
  void releaseRoom() {
    clear();
    lines.shrink_to_fit();
    runs.shrink_to_fit();
  }
  void sort() {
    if (!inOrder) std::ranges::stable_sort(runs, {}, &Run::first);
    inOrder = true;
  }
};

// The lines held for each attached connection, found by the functions below through it.
using HeldLines = ConnectionData<Held>;

struct Table : sqlite3_vtab {
  Held* held = nullptr;
};

struct Cursor : sqlite3_vtab_cursor {
  std::size_t run = 0;  // among the runs by first key
  std::size_t at = 0;   // within the run
};

Held& heldOfCursor(sqlite3_vtab_cursor* cursor) { return *static_cast<Table*>(cursor->pVtab)->held; }

const Line& lineAt(sqlite3_vtab_cursor* cursor) {
  const auto& held = heldOfCursor(cursor);
  const auto* at = static_cast<Cursor*>(cursor);
  return held.lines[held.runs[at->run].from + at->at];
}

int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** made, char**) {
  const int status = sqlite3_declare_vtab(
      db, "CREATE TABLE x(id INTEGER, recordRef INTEGER, start REAL, speakerRef INTEGER, words BLOB)");
  if (status != SQLITE_OK) return status;
  auto* table = new Table{};
  table->held = static_cast<Held*>(aux);
  *made = table;
  return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table) {
  delete static_cast<Table*>(table);
  return SQLITE_OK;
}

// Every read is a walk by rising id: an ORDER BY id (or rowid) costs nothing more.
int bestIndex(sqlite3_vtab* table, sqlite3_index_info* info) {
  info->estimatedRows = static_cast<sqlite3_int64>(static_cast<Table*>(table)->held->lines.size());
  info->estimatedCost = static_cast<double>(info->estimatedRows) + 1;
  if (info->nOrderBy == 1 && (info->aOrderBy[0].iColumn == 0 || info->aOrderBy[0].iColumn == -1) &&
      !info->aOrderBy[0].desc)
    info->orderByConsumed = 1;
  return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** made) {
  *made = new Cursor{};
  return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
  delete static_cast<Cursor*>(cursor);
  return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**) {
  heldOfCursor(cursor).sort();
  auto* at = static_cast<Cursor*>(cursor);  // its pVtab is SQLite's
  at->run = 0;
  at->at = 0;
  return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* cursor) {
  const auto& held = heldOfCursor(cursor);
  auto* at = static_cast<Cursor*>(cursor);
  const auto& run = held.runs[at->run];
  if (static_cast<std::int64_t>(++at->at) > run.last - run.first) {
    ++at->run;
    at->at = 0;
  }
  return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cursor) {
  return static_cast<Cursor*>(cursor)->run >= heldOfCursor(cursor).runs.size() ? 1 : 0;
}

// The held values stay put while a statement reads them: nothing holds or forgets a line then.
void result(sqlite3_context* context, const SQLValue& value) {
  switch (value.kind()) {
    case SQLValue::Kind::integer:
      return sqlite3_result_int64(context, *value.integer());
    case SQLValue::Kind::real:
      return sqlite3_result_double(context, *value.real());
    case SQLValue::Kind::text:
      return sqlite3_result_text64(context, value.text()->data(), value.text()->size(), SQLITE_STATIC, SQLITE_UTF8);
    case SQLValue::Kind::blob:
      // An empty vector may have no storage, and SQLite reads a blob without any as null.
      if (value.blob()->empty()) return sqlite3_result_zeroblob(context, 0);
      return sqlite3_result_blob64(context, value.blob()->data(), value.blob()->size(), SQLITE_STATIC);
    case SQLValue::Kind::null:
      return sqlite3_result_null(context);
  }
}

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int position) {
  const auto& line = lineAt(cursor);
  switch (position) {
    case 0:
      sqlite3_result_int64(context, line.id);
      break;
    case 1:
      result(context, line.recordRef);
      break;
    case 2:
      result(context, line.start);
      break;
    case 3:
      result(context, line.speakerRef);
      break;
    default:
      result(context, line.words);
  }
  return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* id) {
  *id = lineAt(cursor).id;
  return SQLITE_OK;
}

// Read only, and only by name: no CREATE VIRTUAL TABLE makes one.
const sqlite3_module waitingLinesModule = [] {
  sqlite3_module module{};
  module.xConnect = connect;
  module.xBestIndex = bestIndex;
  module.xDisconnect = disconnect;
  module.xOpen = open;
  module.xClose = close;
  module.xFilter = filter;
  module.xNext = next;
  module.xEof = eof;
  module.xColumn = column;
  module.xRowid = rowid;
  return module;
}();

}  // namespace

SQLResult<void> attach(SQLiteConnection& db) {
  auto* held = new Held;
  HeldLines::keep(db.handle(), held);
  // SQLite deletes the held lines when the connection closes, and also when the table cannot be made.
  const int status =
      sqlite3_create_module_v2(db.handle(), "waitingLines", &waitingLinesModule, held, HeldLines::release);
  if (status != SQLITE_OK) return std::unexpected(SQLiteFailure{status});
  return {};
}

SQLResult<void> hold(SQLiteConnection& db, Line line) {
  Held* held = HeldLines::of(db.handle());
  if (!held) return std::unexpected(SQLiteFailure{SQLITE_MISUSE});
  if (!held->runs.empty() && held->runs.back().last + 1 == line.id) {
    held->runs.back().last = line.id;
  } else {
    if (!held->runs.empty() && held->runs.back().first > line.id) held->inOrder = false;
    held->runs.push_back({line.id, line.id, held->lines.size()});
  }
  held->lines.push_back(std::move(line));
  return {};
}

std::optional<std::int64_t> lowestHeldIn(SQLiteConnection& db, std::int64_t first, std::int64_t last) {
  Held* held = HeldLines::of(db.handle());
  if (!held) return std::nullopt;
  std::optional<std::int64_t> lowest;
  for (const auto& run : held->runs)
    if (run.first <= last && run.last >= first && (!lowest || std::max(run.first, first) < *lowest))
      lowest = std::max(run.first, first);
  return lowest;
}

SQLResult<void> write(SQLiteConnection& db) {
  Held* held = HeldLines::of(db.handle());
  if (!held || held->lines.empty()) return {};
  // The lines' index is handed the lines by a statement of its own, the texts the trigger on
  // `turns` would give it in the same order: the trigger ran a program of its own for every line,
  // a fifth or more of writing them. Only these two statements run without triggers (a change of the
  // setting has SQLite prepare the connection's statements again, so none keeps it).
  int triggers = 1;
  sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers);
  sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  auto written = db.run(
      "INSERT INTO turns (id, recordRef, start, speakerRef, words) SELECT id, recordRef, start, speakerRef, words "
      "FROM waitingLines ORDER BY id");
  if (written)
    written = db.run("INSERT INTO turnIndex (rowid, text) SELECT id, lineText(words) FROM waitingLines ORDER BY id");
  sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers, nullptr);
  held->clear();
  return written;
}

void forget(sqlite3* db) {
  if (Held* held = HeldLines::of(db)) held->clear();
}

void releaseRoom(SQLiteConnection& db) {
  if (Held* held = HeldLines::of(db.handle())) held->releaseRoom();
}

}  // namespace tallowmere::WaitingLines

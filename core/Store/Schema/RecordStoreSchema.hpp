#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/EnumText.hpp"
#include "core/SQLite/SQLiteConnection.hpp"

namespace tallowmere {

// What an upgrade step is handed: the connection of the file being upgraded, inside the open
// upgrade transaction. Steps never begin, commit or roll back, and never set the version.
struct SQLiteConnectionHandle {
  SQLiteConnection* connection = nullptr;

  [[nodiscard]] SQLResult<void> execute(const std::string& sql) const;
  // The table's column names in order; an empty list for a table that does not exist.
  [[nodiscard]] SQLResult<std::vector<std::string>> columns(std::string_view of) const;
};

// The one description of "record-store.sqlite": every table with its columns in order, the
// indexes, the full-text table and the version. The CREATE statements, the upgrade steps' new
// tables, the list of field paths and the schema document all come from it, so the file, the code
// and the documentation cannot drift apart.
struct RecordStoreSchema {
  static constexpr std::string_view fileName = "record-store.sqlite";
  static constexpr std::string_view kind = "record-store";
  static constexpr std::int32_t currentVersion = 24;

  struct Column {
    enum class Kind { text, integer, real, blob };

    std::string name;
    Kind kind = Kind::text;
    std::string type;     // the documented value type: "UUID", "timestamp", "text", "one of", ...
    std::string meaning;  // documentation only
    bool isPrimary = false;
    bool inDiagram = false;  // names another row or a file
    bool operator==(const Column&) const = default;
  };

  struct Table {
    std::string name;
    std::string meaning;
    std::vector<Column> columns;
    bool isIndex = false;  // a full-text table, made as an FTS5 virtual table that keeps no content
    // A full-text table's tokenizer and its arguments, when not the lines' "unicode61" with
    // diacritics removed.
    std::string tokenizer = {};
    // Whether a full-text table keeps where in a row each word is (FTS5's detail): without, it
    // knows only which rows say a word, a fraction of the size.
    bool keepsPlaces = true;
    bool operator==(const Table&) const = default;

    // The names joined with ", ", as a SELECT or INSERT lists them.
    std::string columnList() const;
  };

  // One schema version's change, bringing a file of version `from` to `from` + 1.
  struct UpgradeStep {
    std::int32_t from = 0;
    std::string summary;
    std::function<SQLResult<void>(SQLiteConnectionHandle)> apply;
  };

  // The twenty-five tables, in order of creation.
  static const std::vector<Table>& tables();
  static const Table& table(std::string_view name);  // a name of the fixed schema; aborts otherwise

  static std::string create(const std::string& name, const std::vector<Column>& columns, bool isIndex,
                            std::string_view tokenizer = {}, bool keepsPlaces = true);
  static std::string create(const Table& table) {
    return create(table.name, table.columns, table.isIndex, table.tokenizer, table.keepsPlaces);
  }
  // Every table, then the eleven indexes and the three triggers: 39 statements that make a
  // complete new store.
  static std::vector<std::string> createStatements();
  // The entries of createStatements that make an index, in order.
  static std::vector<std::string> indexStatements();
  // The entries of createStatements that keep the full-text table in step with its content.
  static std::vector<std::string> triggerStatements();
  // "table.column" for every column, tables in order and columns in order.
  static std::vector<std::string> fieldPaths();

  // One step per version from 1 to 18, in order.
  static const std::vector<UpgradeStep>& steps();

  // The schema as a Markdown page part, between generatedStart and generatedEnd.
  static const std::string generatedStart;
  static const std::string generatedEnd;
  static const std::string firstVersionSummary;
  struct Relationship {
    std::string from, ends, to, words;
  };
  static const std::vector<Relationship>& relationships();
  static std::string document();
  // The page with its generated part replaced by a fresh document; nothing when it has none.
  static std::optional<std::string> page(std::string_view text);
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::RecordStoreSchema::Column::Kind> {
  using E = tallowmere::RecordStoreSchema::Column::Kind;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{{
      {E::text, "TEXT"},
      {E::integer, "INTEGER"},
      {E::real, "REAL"},
      {E::blob, "BLOB"},
  }};
};

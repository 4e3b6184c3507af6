#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/UUID.hpp"
#include "core/Library/DayGroup.hpp"
#include "core/Library/LibraryRow.hpp"
#include "core/Store/Rows/RecordRow.hpp"

namespace tallowmere {

// What the records list keeps between reads. Every row is kept with the store row and the person
// keys it was made from, and is made again only when they differ; a snapshot in which one record
// changed rebuilds that record's row and leaves the others where they are. A row is compared with
// its record once per snapshot: keys typed into the search compare nothing. Rows a search or a
// filter hides are set aside, so that the list widening again finds them made.
struct LibraryRowsKept {
  // One person linked to a record.
  struct PersonKey {
    base::UUID id;
    std::string name;
    bool isUser = false;
    bool operator==(const PersonKey&) const = default;
    auto operator<=>(const PersonKey&) const = default;
  };
  struct Made {
    RecordRow record;
    std::vector<PersonKey> keys;  // sorted by id, duplicates removed
    std::int64_t checkedAt = 0;   // the snapshot version the record and keys were last found current in
  };
  struct Aside {
    std::unique_ptr<Made> made;
    LibraryRow row;
  };

  std::optional<std::int64_t> version;              // of the snapshot the names and links were read from
  std::vector<std::unique_ptr<Made>> made;          // what each of `rows` was made from, never moved
  std::vector<LibraryRow> rows;                     // the listed records, without the merging row
  std::vector<LibraryRow> shown;                    // `rows` with the merging row, while a merge runs
  std::vector<Aside> aside;                         // rows made for records not listed now
  std::uint64_t generation = 0;                     // moves on whenever the rows read change
  std::uint64_t edits = 0;                          // moves on whenever any row is made or changed
  std::map<base::UUID, std::string> receivedNames;  // read once per snapshot
  // Every record's people, read once per snapshot: the people by id, and each record's links to
  // them as the record and the person's place in `people`, sorted by record then person. A name
  // is held once however many records name the person.
  struct Linked {
    std::vector<PersonKey> people;
    std::vector<std::pair<base::UUID, std::uint32_t>> links;
  };
  Linked linked;
  std::vector<std::size_t> changed;  // rows changed since they were last grouped

  // The day groups of the rows last grouped, and where each row landed in them.
  std::vector<DayGroup> groups;
  std::vector<std::pair<std::size_t, std::size_t>> placeOf;
  bool groupsAreCurrent = false;
};

}  // namespace tallowmere

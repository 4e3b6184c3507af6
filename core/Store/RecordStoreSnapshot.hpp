#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/EnumText.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Rows/SeriesRow.hpp"

namespace tallowmere {

// What every change handler receives: the whole live library as one write left it.
struct RecordStoreSnapshot {
  enum class Notice { rebuilt };

  std::vector<RecordRow> records;       // latest start first, then by id
  std::vector<PersonRow> people;        // by name key, then by id
  std::optional<Notice> notice;         // while the library has yet to say the store was rebuilt
  std::vector<RecordPersonLink> links;  // in the order they were stored
  std::vector<SeriesRow> series;        // by name
  // The live records received from someone, each with the sender's name as the share gave it: the
  // list reads them with every snapshot, and must not wait for the store's queue to do so.
  std::map<base::UUID, std::string> receivedNames;

  static RecordStoreSnapshot empty() { return {}; }
  bool operator==(const RecordStoreSnapshot&) const = default;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::RecordStoreSnapshot::Notice> {
  using E = tallowmere::RecordStoreSnapshot::Notice;
  static constexpr std::array<std::pair<E, std::string_view>, 1> cases{{{E::rebuilt, "rebuilt"}}};
};

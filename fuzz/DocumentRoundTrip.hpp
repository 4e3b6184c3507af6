#pragma once

// The property every stored document's reader keeps: what it reads from any bytes writes out as
// a document that reads back equal; what it refuses is a failure value.

#include <optional>
#include <string_view>

#include "base/UUID.hpp"
#include "fuzz/FuzzTarget.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere::fuzz {

template <typename Record>
std::optional<Record> documentRoundTrips(std::string_view bytes, const marlowgate::FileKind<Record>& kind,
                                         std::string_view property) {
  auto read = marlowgate::VersionedFile::decode(bytes, kind);
  if (!read) return std::nullopt;
  const auto written = marlowgate::VersionedFile::encode(read->record, kind, base::UUID{});
  require(written.has_value(), "a document read can be written");
  const auto again = marlowgate::VersionedFile::decode(*written, kind);
  require(again && again->record == read->record, property);
  return std::move(read->record);
}

}  // namespace tallowmere::fuzz

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Library/LibraryRowState.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// One row of the records list: everything the row shows of one record, or of the record a merge
// under way will make.
struct LibraryRow {
  using State = LibraryRowState;

  base::UUID id;
  std::string title;
  std::optional<std::string> from;  // the sender's name, for a record received from another account
  marlowgate::Timestamp startedAt;
  double length = 0;
  State state;
  RecordRow::Availability availability = RecordRow::Availability::present;
  // The newest images' files inside the record folder's "images" folder; empty unless the
  // folder is present.
  std::vector<std::filesystem::path> stack;
  // The people linked to the record, the person's own first, then by name.
  std::vector<std::string> people;
  // For a failed row, the seconds of the recording its transcript lacks; 0 otherwise.
  double missingSeconds = 0;
  bool audioAvailable = false;

  bool canRetry() const { return state.is<State::Failed>(); }
  bool canTranscribe() const { return state.is<State::Stopped>() && audioAvailable; }
  bool operator==(const LibraryRow&) const = default;
};

}  // namespace tallowmere

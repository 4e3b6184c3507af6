#pragma once

#include <filesystem>
#include <optional>
#include <variant>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "packages/formats/FormatFailure.hpp"
#include "packages/formats/LocalDateTime.hpp"

namespace tallowmere {

// One record folder as a scan found it. `started` is the start parsed back from the folder's name.
struct FoundRecording {
  struct Readable {
    RecordingDetails details;
    std::filesystem::path folder;
    bool operator==(const Readable&) const = default;
  };
  // Written by a newer program: left alone.
  struct NewerVersion {
    std::optional<base::UUID> id;
    std::optional<marlowgate::LocalDateTime> started;
    std::filesystem::path folder;
    bool operator==(const NewerVersion&) const = default;
  };
  struct Unreadable {
    marlowgate::FormatFailure reason = marlowgate::FormatFailure::notFound;
    std::optional<marlowgate::LocalDateTime> started;
    std::filesystem::path folder;
    bool operator==(const Unreadable&) const = default;
  };

  std::variant<Readable, NewerVersion, Unreadable> value;

  const std::filesystem::path& folder() const;
  const Readable* readable() const { return std::get_if<Readable>(&value); }
  // The start in seconds since 1970; a folder name's wall-clock time counts as UTC; minus
  // infinity when nothing tells the start.
  double sortKey() const;
  bool operator==(const FoundRecording&) const = default;
};

}  // namespace tallowmere

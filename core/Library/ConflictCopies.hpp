#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

namespace L10n {
class Strings;
}

// A version of a record's details or transcript that sync kept beside the document when two
// computers changed it at once ("details.conflict-<device>-<UTC stamp>.json"). The device in the
// name is the one whose version lost: this computer's when another computer's change is shown in
// place of its edit, another computer's when this computer's edit stayed. Which one stays is
// settled by the two computers' own stamps, so the words never say which change came later.
struct ConflictCopy {
  enum class Document { details, transcript };
  Document document = Document::details;
  bool thisComputersEdit = false;
  // Another computer's version that the person replaced by taking this computer's back.
  bool replacedByTakingBack = false;
  marlowgate::Timestamp keptAt;  // UTC, to the second
  std::string fileName;
  bool operator==(const ConflictCopy&) const = default;
};

namespace ConflictCopies {

// The device a copy is named with when the person took this computer's version back over
// another computer's: which computer wrote the replaced version is not known here.
inline const base::UUID takenBackOverDevice{};

// The copy a file name stands for; none for any other name.
std::optional<ConflictCopy> of(std::string_view fileName, const base::UUID& thisDevice);
// The copies in a record folder, oldest first; none when the folder cannot be read.
std::vector<ConflictCopy> in(const std::filesystem::path& folder, const base::UUID& thisDevice);
// What the record's history says of a copy, and the words of the button that takes this
// computer's version back (only a copy of this computer's edit offers it).
std::string historyLine(const L10n::Strings& strings, const ConflictCopy& copy);

}  // namespace ConflictCopies
}  // namespace tallowmere

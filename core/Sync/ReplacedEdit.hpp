#pragma once

#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"

namespace tallowmere {

// The version of a document that another computer's version won over, named inside the winner's
// seal: the device that wrote it and its stamp. Which version stays is settled by the two stamps,
// on the computer that meets both; the computer whose edit lost may be another one, that sent its
// edit before and never met the conflict. Opening the winner, that computer finds its own version
// named, keeps it beside the document as a copy of its own edit (the record's History offers it
// back) and is told, on its own screen.
//
// Rides as the top-level member "replacedEdit" (`CarriedMember`): a program that does not know it
// reads the document whole and leaves it alone.
struct ReplacedEdit {
  static constexpr const char* member = "replacedEdit";

  base::UUID device;
  std::string updatedAt;  // the lost version's stamp, as its document holds it

  bool operator==(const ReplacedEdit&) const = default;

  base::Bytes carriedIn(base::ByteView document) const;

  struct Taken;
  // The replaced edit a received document names, and the document without it; a member that does
  // not read names nothing.
  static Taken takenFrom(base::ByteView received);
};

struct ReplacedEdit::Taken {
  base::Bytes document;
  std::optional<ReplacedEdit> replaced;
};

}  // namespace tallowmere

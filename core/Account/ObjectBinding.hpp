#pragma once

#include <cstdint>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"

namespace tallowmere {

// What a sealed object is bound to: whose it is, which record and object, and which version of
// which document. Sealing and opening must build equal bindings, down to one character of
// `updatedAt`, or the object does not open.
struct ObjectBinding {
  base::UUID owner;
  base::UUID recordID;
  std::string kind;  // the synced object's kind word: "details", "transcript", "image", ...
  base::UUID objectID;
  std::string formatKind;  // the document's envelope kind, e.g. "recording-details"
  std::int64_t formatVersion = 0;
  std::string updatedAt;  // the modification moment exactly as the document and the service carry it

  // "v1|owner|record|kind|object|format kind|version|updated at": identifiers in lower case, the
  // texts as they stand. Other computers of the account rebuild exactly these bytes, so nothing is
  // escaped, not even a "|" inside a text.
  base::Bytes additionalData() const;

  bool operator==(const ObjectBinding&) const = default;
};

}  // namespace tallowmere

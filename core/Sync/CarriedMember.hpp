#pragma once

#include <optional>
#include <string_view>

#include "base/Bytes.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

// One more top-level member that a computer of the account carries inside the seal of a document
// it sends (details and transcripts), for the other computers alone. Readers of the documents skip
// members they do not know, so an older program still reads such a document whole; this one takes
// the member out again before the document is written to a record folder.
namespace CarriedMember {

// The document with `member` set to `value`; the document as it is when it is not a JSON object.
base::Bytes carriedIn(base::ByteView document, std::string_view member, marlowgate::JSONValue value);

struct Taken {
  base::Bytes document;  // as its writer wrote it, the member taken out
  std::optional<marlowgate::JSONValue> value;
};
// The member's value and the document without it; a document without it comes back as it is.
Taken takenFrom(base::ByteView received, std::string_view member);

}  // namespace CarriedMember
}  // namespace tallowmere

#pragma once

#include <cstdint>
#include <optional>

#include "base/Bytes.hpp"

namespace tallowmere {

// What a computer of the account tells the others inside every sealed document it sends (details
// and transcripts): the newest revision of the account's partners file it has read or written.
// The service holds that file and could keep one computer on an older copy; a computer that opens
// a later document from another learns that a newer file exists and takes no older one.
//
// The marks ride as one more top-level member, "accountMarks", of the document's JSON object,
// inside the seal, so the service can neither read nor forge them. Readers of the documents skip
// members they do not know, so a computer without this still reads such a document whole; this
// one takes the member out again before the document is written to a record folder.
struct AccountMarks {
  static constexpr const char* member = "accountMarks";

  std::optional<std::int64_t> partnersRevision;

  bool operator==(const AccountMarks&) const = default;

  // The document with the marks in it; a document that is not a JSON object (or marks that carry
  // nothing) goes as it is.
  base::Bytes carriedIn(base::ByteView document) const;

  struct Taken;
  // The marks a received document carries, and the document without them. A document without
  // marks, or whose marks do not read, comes back as it is, carrying nothing.
  static Taken takenFrom(base::ByteView received);
};

struct AccountMarks::Taken {
  base::Bytes document;  // as its writer wrote it, the marks taken out
  AccountMarks marks;
};

}  // namespace tallowmere

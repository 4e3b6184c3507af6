#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/UUID.hpp"
#include "packages/formats/FormatFailure.hpp"

namespace marlowgate {

class JSONValue;
class ObjectReader;
class ObjectWriter;

// The members every stored document carries beside its own: "formatVersion", "kind", "userID" and
// an optional "id".
struct FormatEnvelope {
  std::int64_t formatVersion = 1;  // 1 or more
  std::string kind;
  base::UUID userID;
  std::optional<base::UUID> id;  // an "id" that is not UUID text reads as absent

  // "not_json", "no_envelope" (not an object; a member missing or mistyped; version 0 or less), or
  // the envelope.
  [[nodiscard]] static std::expected<FormatEnvelope, FormatFailure> read(std::string_view bytes);
  // The same checks on a parsed document ("no_envelope" for all of them).
  [[nodiscard]] static std::expected<FormatEnvelope, FormatFailure> fromDocument(const JSONValue& document);

  bool operator==(const FormatEnvelope&) const = default;
};

void decode(ObjectReader& in, FormatEnvelope& envelope);
void encode(ObjectWriter& out, const FormatEnvelope& envelope);

// The error of reading a document or a JSON-lines file: why, and the envelope whenever it could be
// read (never for "not_found", "not_json" and "no_envelope").
struct FormatReadError {
  FormatFailure failure = FormatFailure::notFound;
  std::optional<FormatEnvelope> envelope;

  bool operator==(const FormatReadError&) const = default;
};

}  // namespace marlowgate

#include "core/Sync/CarriedMember.hpp"

#include <string>
#include <utility>

namespace tallowmere::CarriedMember {

namespace {

std::optional<marlowgate::JSONValue> carriedDocument(base::ByteView bytes) {
  auto parsed = marlowgate::JSONValue::parse(base::textOf(bytes));
  if (!parsed || !parsed->object()) return std::nullopt;
  return std::move(*parsed);
}

// Printed as the documents' writer prints them: indented, keys sorted, and the final line feed
// kept when the text had one, so a document taken apart again is the bytes that were written.
std::optional<base::Bytes> carriedPrinted(const marlowgate::JSONValue& document, base::ByteView original) {
  auto text = document.print(marlowgate::JSONStyle::pretty);
  if (!text) return std::nullopt;
  if (!original.empty() && original.back() == '\n') text->push_back('\n');
  return base::bytesOf(*text);
}

}  // namespace

base::Bytes carriedIn(base::ByteView document, std::string_view member, marlowgate::JSONValue value) {
  base::Bytes unchanged(document.begin(), document.end());
  auto parsed = carriedDocument(document);
  if (!parsed) return unchanged;
  parsed->object()->insert_or_assign(std::string(member), std::move(value));
  auto printed = carriedPrinted(*parsed, document);
  return printed ? std::move(*printed) : unchanged;
}

Taken takenFrom(base::ByteView received, std::string_view member) {
  Taken taken{base::Bytes(received.begin(), received.end()), std::nullopt};
  auto parsed = carriedDocument(received);
  if (!parsed) return taken;
  auto& object = *parsed->object();
  auto found = object.find(member);
  if (found == object.end()) return taken;
  taken.value = std::move(found->second);
  object.erase(found);
  if (auto printed = carriedPrinted(*parsed, received)) taken.document = std::move(*printed);
  return taken;
}

}  // namespace tallowmere::CarriedMember

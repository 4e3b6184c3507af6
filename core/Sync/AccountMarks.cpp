#include "core/Sync/AccountMarks.hpp"

#include <string>
#include <string_view>

#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

namespace {

constexpr const char* partnersRevisionMember = "partnersRevision";

std::optional<marlowgate::JSONValue> accountMarksDocument(base::ByteView bytes) {
  auto parsed = marlowgate::JSONValue::parse(base::textOf(bytes));
  if (!parsed || !parsed->object()) return std::nullopt;
  return std::move(*parsed);
}

// Printed as the documents' writer prints them: indented, keys sorted, and the final line feed
// kept when the text had one, so a document taken apart again is the bytes that were written.
std::optional<base::Bytes> accountMarksPrinted(const marlowgate::JSONValue& document, bool finalLineFeed) {
  auto text = document.print(marlowgate::JSONStyle::pretty);
  if (!text) return std::nullopt;
  if (finalLineFeed) text->push_back('\n');
  return base::bytesOf(*text);
}

bool accountMarksEndsWithLineFeed(base::ByteView bytes) { return !bytes.empty() && bytes.back() == '\n'; }

}  // namespace

base::Bytes AccountMarks::carriedIn(base::ByteView document) const {
  const base::Bytes unchanged(document.begin(), document.end());
  if (!partnersRevision) return unchanged;
  auto parsed = accountMarksDocument(document);
  if (!parsed) return unchanged;
  marlowgate::JSONObject marks;
  marks.emplace(partnersRevisionMember, marlowgate::JSONValue(*partnersRevision));
  parsed->object()->insert_or_assign(member, marlowgate::JSONValue(std::move(marks)));
  auto printed = accountMarksPrinted(*parsed, accountMarksEndsWithLineFeed(document));
  return printed ? std::move(*printed) : unchanged;
}

AccountMarks::Taken AccountMarks::takenFrom(base::ByteView received) {
  Taken taken{base::Bytes(received.begin(), received.end()), {}};
  auto parsed = accountMarksDocument(received);
  if (!parsed) return taken;
  auto& object = *parsed->object();
  auto found = object.find(std::string_view(member));
  if (found == object.end()) return taken;
  if (const auto* revision = found->second.member(partnersRevisionMember);
      revision && revision->integer() && *revision->integer() > 0)
    taken.marks.partnersRevision = *revision->integer();
  object.erase(found);
  if (auto printed = accountMarksPrinted(*parsed, accountMarksEndsWithLineFeed(received)))
    taken.document = std::move(*printed);
  return taken;
}

}  // namespace tallowmere

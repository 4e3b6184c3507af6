// A record read and written by its list of members keeps every rule of the wire: each rule a list
// may name, read as an answer (leniently) and as a request (strictly), over one small record.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"
#include "core/Service/WireFieldCoding.hpp"

namespace {

enum class FieldCodingWord { plain, fallback };

}  // namespace

template <>
struct base::EnumTexts<FieldCodingWord> {
  static constexpr std::array<std::pair<FieldCodingWord, std::string_view>, 2> cases{
      {{FieldCodingWord::plain, "plain"}, {FieldCodingWord::fallback, "fallback"}}};
};

namespace {

using namespace tallowmere;

struct FieldCodingInner {
  base::UUID id;
  std::optional<std::string> note;
  bool operator==(const FieldCodingInner&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("innerId", &FieldCodingInner::id),
                                         Wire::wireField("innerNote", &FieldCodingInner::note)};
};

struct FieldCodingItem {
  std::int64_t n = 0;
  bool operator==(const FieldCodingItem&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("n", &FieldCodingItem::n)};
};

struct FieldCodingRecord {
  base::UUID id;
  FieldCodingWord word = FieldCodingWord::plain;
  std::optional<base::UUID> other;
  std::optional<Wire::Moment> at;
  std::optional<std::string> address;
  std::optional<FieldCodingInner> inner;
  std::vector<FieldCodingItem> items;
  FieldCodingInner nested;
  bool operator==(const FieldCodingRecord&) const = default;
  static constexpr std::tuple wireFields{
      Wire::wireField("id", &FieldCodingRecord::id),
      Wire::wireField("word", &FieldCodingRecord::word, Wire::UnknownAs{FieldCodingWord::fallback}),
      Wire::wireField("other", &FieldCodingRecord::other),
      Wire::wireField("at", &FieldCodingRecord::at, Wire::mustConvert),
      Wire::wireField("address", &FieldCodingRecord::address, Wire::storageAddressOnly),
      Wire::wireField("inner", &FieldCodingRecord::inner, Wire::flattened),
      Wire::wireField("items", &FieldCodingRecord::items, Wire::omittedWhenEmpty),
      Wire::wireField("nested", &FieldCodingRecord::nested, Wire::mayBeAbsent)};
};

const base::UUID fieldCodingID = *base::UUID::fromText("6b29fc40-ca47-1067-b31d-00dd010662da");
const base::UUID fieldCodingOther = *base::UUID::fromText("7c9e6679-7425-40de-944b-e07fc1f90ae7");
const std::string fieldCodingBase = R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da","word":"plain")";

std::optional<FieldCodingRecord> fieldCodingAnswer(const std::string& text) {
  return Wire::recordAnswer<FieldCodingRecord>(base::bytesOf(text));
}

std::optional<FieldCodingRecord> fieldCodingRequest(const std::string& text) {
  return Wire::readAnswer(base::bytesOf(text), [](Wire::Reader& in) {
    FieldCodingRecord record;
    Wire::readRequestFields(in, record);
    return std::optional(record);
  });
}

FieldCodingRecord fieldCodingWith(void (*change)(FieldCodingRecord&)) {
  FieldCodingRecord record{.id = fieldCodingID};
  change(record);
  return record;
}

TEST(WireFieldCoding, EachRuleReadsAnAnswerLenientlyAndARequestStrictly) {
  const FieldCodingRecord plain{.id = fieldCodingID};
  const std::optional<FieldCodingRecord> none;
  struct Case {
    std::string name;
    std::string members;  // beside the id and the word, or in their place
    std::optional<FieldCodingRecord> answer;
    std::optional<FieldCodingRecord> request;
  };
  const auto fallback = fieldCodingWith([](FieldCodingRecord& r) { r.word = FieldCodingWord::fallback; });
  const auto withInner = fieldCodingWith([](FieldCodingRecord& r) {
    r.inner = FieldCodingInner{fieldCodingOther, "n"};
  });
  const auto withItems = fieldCodingWith([](FieldCodingRecord& r) { r.items = {{1}, {2}}; });
  const auto withNested = fieldCodingWith([](FieldCodingRecord& r) {
    r.nested = FieldCodingInner{fieldCodingOther, "n"};
  });
  const auto withAddress =
      fieldCodingWith([](FieldCodingRecord& r) { r.address = "https://storage.example.com/a?sig=1"; });
  for (const auto& c : std::vector<Case>{
           {"only what is required", fieldCodingBase, plain, plain},
           {"a missing required member", R"("word":"plain")", none, none},
           {"a required id that does not convert", R"("id":"nope","word":"plain")", none, none},
           {"a word of a newer peer reads as the fallback",
            R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da","word":"newer")", fallback, fallback},
           {"an optional id that does not convert", fieldCodingBase + R"(,"other":"nope")", plain, none},
           {"a null optional", fieldCodingBase + R"(,"other":null)", plain, plain},
           {"a mistyped optional", fieldCodingBase + R"(,"other":5)", none, none},
           {"a moment that must convert and does not", fieldCodingBase + R"(,"at":"yesterday")", none, none},
           {"a moment beyond the clock's range", fieldCodingBase + R"(,"at":"2300-01-01T00:00:00Z")", none, none},
           {"a storage address", fieldCodingBase + R"(,"address":"https://storage.example.com/a?sig=1")", withAddress,
            withAddress},
           {"a storage address that is not https", fieldCodingBase + R"(,"address":"http://storage.example.com/a")",
            plain, plain},
           {"a flattened record",
            fieldCodingBase + R"(,"innerId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","innerNote":"n")", withInner,
            withInner},
           {"a flattened record without its required member", fieldCodingBase + R"(,"innerNote":"n")", plain, plain},
           {"a flattened record with a mistyped member",
            fieldCodingBase + R"(,"innerId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","innerNote":5)", none, none},
           {"a list", fieldCodingBase + R"(,"items":[{"n":1},{"n":2}])", withItems, withItems},
           {"a list element that is not an object", fieldCodingBase + R"(,"items":[1])", none, none},
           {"a list element with a mistyped member", fieldCodingBase + R"(,"items":[{"n":"1"}])", none, none},
           {"a nested record",
            fieldCodingBase + R"(,"nested":{"innerId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","innerNote":"n"})",
            withNested, withNested},
           {"a nested record with a mistyped member",
            fieldCodingBase + R"(,"nested":{"innerId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","innerNote":5})", none,
            none},
           {"a nested record whose id does not convert", fieldCodingBase + R"(,"nested":{"innerId":"nope"})", none,
            none},
       }) {
    const std::string text = "{" + c.members + "}";
    EXPECT_EQ(fieldCodingAnswer(text), c.answer) << c.name;
    EXPECT_EQ(fieldCodingRequest(text), c.request) << c.name;
  }
}

TEST(WireFieldCoding, AbsentOptionalsAndEmptyListsAreLeftOutFlattenedMembersSitBesideAndNestedOnesInside) {
  struct Case {
    FieldCodingRecord record;
    std::string text;
  };
  for (
      const auto& c : std::vector<Case>{
          {{.id = fieldCodingID},
           R"({"id":"6b29fc40-ca47-1067-b31d-00dd010662da","nested":{"innerId":"00000000-0000-0000-0000-000000000000"},)"
           R"("word":"plain"})"},
          {{fieldCodingID,
            FieldCodingWord::fallback,
            fieldCodingOther,
            Wire::Moment{},
            "https://s.example.com/a",
            FieldCodingInner{fieldCodingOther, std::nullopt},
            {{3}},
            FieldCodingInner{fieldCodingID, "n"}},
           R"({"address":"https://s.example.com/a","at":"1970-01-01T00:00:00.000Z",)"
           R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da","innerId":"7c9e6679-7425-40de-944b-e07fc1f90ae7",)"
           R"("items":[{"n":3}],"nested":{"innerId":"6b29fc40-ca47-1067-b31d-00dd010662da","innerNote":"n"},)"
           R"("other":"7c9e6679-7425-40de-944b-e07fc1f90ae7","word":"fallback"})"},
      }) {
    auto body = Wire::encode(Wire::fieldsObject(c.record));
    ASSERT_TRUE(body);
    EXPECT_EQ(base::textOf(*body), c.text);
    EXPECT_EQ(fieldCodingAnswer(c.text), std::optional(c.record));
  }
}

}  // namespace

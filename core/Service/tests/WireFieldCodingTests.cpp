// A record read and written by its list of members keeps every rule of the wire: each rule a list
// may name, read as an answer (leniently) and as a request (strictly), over one small record.

#include <gtest/gtest.h>

#include <array>
#include <map>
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

// The record below starts as plain and names fallback for unknown words, so the two outcomes can
// be told apart: a word that was replaced reads as fallback, while a member left at its default
// reads as plain.
enum class FieldCodingWord { plain, fallback };

}  // namespace

// A specialization of a template in base cannot be written inside the unnamed namespace, so that
// namespace is closed around it and opened again. It has to stand ahead of the first use of these
// texts.
template <>
struct base::EnumTexts<FieldCodingWord> {
  static constexpr std::array<std::pair<FieldCodingWord, std::string_view>, 2> cases{
      {{FieldCodingWord::plain, "plain"}, {FieldCodingWord::fallback, "fallback"}}};
};

namespace {

using namespace tallowmere;

// Used in several positions: flattened into its parent, nested under a key, flattened under other
// keys and as a list element. The id is its required member and the note may be missing.
struct FieldCodingInner {
  base::UUID id;
  std::optional<std::string> note;
  bool operator==(const FieldCodingInner&) const = default;
  // These keys differ from the outer record's "id", so a flattened inner record can sit in the
  // same object without two members sharing a key.
  static constexpr std::tuple wireFields{Wire::wireField("innerId", &FieldCodingInner::id),
                                         Wire::wireField("innerNote", &FieldCodingInner::note)};
};

struct FieldCodingItem {
  std::int64_t n = 0;
  bool operator==(const FieldCodingItem&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("n", &FieldCodingItem::n)};
};

// The write test fills this record by position, so moving or adding a member means changing that
// initializer too. The defaulted comparison covers all members, so a case also fails when a member
// it did not mean to touch has changed.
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
  // The order here is not the order of the written text, where keys come out sorted by name.
  // "inner" never appears on the wire because its members are flattened; "nested" may be missing
  // when read but is still written.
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

// The parsed value is dereferenced without a check, so the text must stay a valid id. The same
// text is spelled out in the JSON below and has to change together with it.
const base::UUID fieldCodingID = *base::UUID::fromText("6b29fc40-ca47-1067-b31d-00dd010662da");
const base::UUID fieldCodingOther = *base::UUID::fromText("7c9e6679-7425-40de-944b-e07fc1f90ae7");
// Members without the surrounding braces, so a case can append more, starting with a comma, or put
// other members in their place. It describes the same record as fieldCodingWith gives when nothing
// is changed.
const std::string fieldCodingBase = R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da","word":"plain")";

std::optional<FieldCodingRecord> fieldCodingAnswer(const std::string& text) {
  return Wire::recordAnswer<FieldCodingRecord>(base::bytesOf(text));
}

// The lambda hands back its record whatever happened, so the none that a refused request gives
// comes from the reading around it and not from a choice made here.
std::optional<FieldCodingRecord> fieldCodingRequest(const std::string& text) {
  return Wire::readAnswer(base::bytesOf(text), [](Wire::Reader& in) {
    FieldCodingRecord record;
    Wire::readRequestFields(in, record);
    return std::optional(record);
  });
}

// Takes a plain function pointer, so only lambdas without captures fit. That is why the changes
// use constants of this namespace rather than locals of the test.
FieldCodingRecord fieldCodingWith(void (*change)(FieldCodingRecord&)) {
  FieldCodingRecord record;
  record.id = fieldCodingID;
  change(record);
  return record;
}

// Reads the same text both ways and compares each with its own expected record. The two differ in
// one row only: an optional id "nope" is dropped from an answer, giving the plain record, but
// refuses a request.
TEST(WireFieldCoding, EachRuleReadsAnAnswerLenientlyAndARequestStrictly) {
  const auto plain = fieldCodingWith([](FieldCodingRecord&) {});
  // Stands for a reading that failed as a whole, which is different from plain, a reading that
  // succeeded with the optional members missing.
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
  // Most rows turn on the difference between a value of the wrong JSON type and one of the right
  // type that does not convert. For "other", 5 fails both readings, while "nope" fails only the
  // strict one. For "at", the mustConvert rule makes "yesterday" fail the lenient reading as well.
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
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the name
    // printed tells which row it was.
    EXPECT_EQ(fieldCodingAnswer(text), c.answer) << c.name;
    EXPECT_EQ(fieldCodingRequest(text), c.request) << c.name;
  }
}

// Compares the exact bytes written, then reads the expected text back. Both the compact form and
// the sorted keys are therefore part of what is checked.
TEST(WireFieldCoding, AbsentOptionalsAndEmptyListsAreLeftOutFlattenedMembersSitBesideAndNestedOnesInside) {
  struct Case {
    FieldCodingRecord record;
    std::string text;
  };
  // The first row leaves the optionals and the list unset: five members vanish, yet "nested" is
  // written with its all-zero id because its rule only excuses absence when reading. The second
  // row sets every member; its default moment comes out as 1970-01-01T00:00:00.000Z, with
  // milliseconds.
  for (
      const auto& c : std::vector<Case>{
          {fieldCodingWith([](FieldCodingRecord&) {}),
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
    // Has to stop the test here, because the next line dereferences the body.
    ASSERT_TRUE(body);
    EXPECT_EQ(base::textOf(*body), c.text);
    // The round trip holds for the short text too, since members left out read back as the
    // defaults they had.
    EXPECT_EQ(fieldCodingAnswer(c.text), std::optional(c.record));
  }
}

// The shapes a body takes beyond one member per key: nulls kept, records that may not read, words
// of the wire's own, members grouped in an object, records flattened under other keys, lists of
// texts and of objects as they are, and texts by name.
struct FieldCodingShapes {
  std::optional<std::string> note;
  std::optional<FieldCodingInner> inner;
  // An optional around the list keeps "no words given" apart from "an empty list of words".
  std::optional<std::vector<FieldCodingWord>> words;
  std::string name;
  bool flag = false;
  // left and right travel together in the optional group "pair": both are written or neither is,
  // and a pair with only one of them fails to read.
  std::optional<std::string> left;
  std::optional<std::string> right;
  std::optional<FieldCodingInner> renamed;
  std::vector<FieldCodingInner> kept;
  std::vector<base::UUID> ids;
  std::vector<marlowgate::JSONObject> raw;
  std::map<std::string, std::string> texts;
  bool operator==(const FieldCodingShapes&) const = default;

  // Capitalised on purpose, unlike the enum's own lower-case texts, so a test shows which table
  // was used. It must be declared before wireFields, whose initializer names it.
  static constexpr Wire::WordsOnTheWire<FieldCodingWord, 2> wireWords{
      {{{FieldCodingWord::plain, "Plain"}, {FieldCodingWord::fallback, "Fallback"}}}};
  // "group" and "pair" are keys of objects that hold the members listed in them. "renamed" is not
  // a key on the wire: its record appears as "otherId" and "otherNote" directly in the outer
  // object.
  static constexpr std::tuple wireFields{
      Wire::wireField("note", &FieldCodingShapes::note, Wire::nullWhenAbsent),
      Wire::wireField("inner", &FieldCodingShapes::inner, Wire::absentWhenUnread),
      Wire::wireField("words", &FieldCodingShapes::words, wireWords),
      Wire::wireGroup("group", Wire::wireField("name", &FieldCodingShapes::name),
                      Wire::wireField("flag", &FieldCodingShapes::flag)),
      Wire::optionalWireGroup("pair", Wire::wireField("left", &FieldCodingShapes::left),
                              Wire::wireField("right", &FieldCodingShapes::right)),
      Wire::wireField("renamed", &FieldCodingShapes::renamed,
                      Wire::flattenedAs(Wire::wireField("otherId", &FieldCodingInner::id),
                                        Wire::wireField("otherNote", &FieldCodingInner::note))),
      Wire::wireField("kept", &FieldCodingShapes::kept, Wire::leftOutWhenUnread),
      Wire::wireField("ids", &FieldCodingShapes::ids),
      Wire::wireField("raw", &FieldCodingShapes::raw),
      Wire::wireField("texts", &FieldCodingShapes::texts)};
};

// Leaves out "note", although writing gives it as null, because reading accepts its absence. A
// case that changes one of these members spells out the whole set instead of appending, so that no
// key occurs twice.
const std::string fieldCodingShapesBase = R"("group":{"flag":false,"name":""},"ids":[],"kept":[],"raw":[],"texts":{})";

// What a record with nothing given writes: the null, the group and the lists are still there.
const std::string fieldCodingShapesBare =
    R"({"group":{"flag":false,"name":""},"ids":[],"kept":[],"note":null,"raw":[],"texts":{}})";

FieldCodingShapes fieldCodingShapesWith(void (*change)(FieldCodingShapes&)) {
  FieldCodingShapes shapes;
  change(shapes);
  return shapes;
}

// Covers the lenient reading only. The cases separate dropping one part from refusing the whole:
// an inner id "nope" costs just that record or element, while an id of 5 makes the entire answer
// none.
TEST(WireFieldCoding, EachShapeReadsAsItsRuleSays) {
  const std::optional<FieldCodingShapes> none;
  // Holds the JSON quotes as well, so it can be spliced in as a complete value. It is the text of
  // fieldCodingOther.
  const std::string other = R"("7c9e6679-7425-40de-944b-e07fc1f90ae7")";
  struct Case {
    std::string name;
    std::string members;  // beside the base, or in its place
    std::optional<FieldCodingShapes> answer;
  };
  for (const auto& c : std::vector<Case>{
           {"only what is required", fieldCodingShapesBase, FieldCodingShapes{}},
           {"a null kept as none", fieldCodingShapesBase + R"(,"note":null)", FieldCodingShapes{}},
           {"a record that does not convert is absent", fieldCodingShapesBase + R"(,"inner":{"innerId":"nope"})",
            FieldCodingShapes{}},
           {"a record of the wrong form is not", fieldCodingShapesBase + R"(,"inner":{"innerId":5})", none},
           {"words of the wire's own, one unknown left out",
            fieldCodingShapesBase + R"(,"words":["Plain","Newer","Fallback"])",
            fieldCodingShapesWith([](FieldCodingShapes& s) {
              // Three words come in and two remain: "Newer" is left out and the order of the
              // others is kept. No fallback is put in its place, unlike the "word" member of the
              // other record.
              s.words = {{FieldCodingWord::plain, FieldCodingWord::fallback}};
            })},
           {"a word that is not a text", fieldCodingShapesBase + R"(,"words":[1])", none},
           {"a group without its object", R"("ids":[],"kept":[],"raw":[],"texts":{})", none},
           {"an optional group with one of its members", fieldCodingShapesBase + R"(,"pair":{"left":"l"})", none},
           {"an optional group whole", fieldCodingShapesBase + R"(,"pair":{"left":"l","right":"r"})",
            fieldCodingShapesWith([](FieldCodingShapes& s) {
              s.left = "l";
              s.right = "r";
            })},
           {"a record flattened under keys of its own", fieldCodingShapesBase + R"(,"otherId":)" + other,
            fieldCodingShapesWith([](FieldCodingShapes& s) {
              s.renamed = FieldCodingInner{fieldCodingOther, {}};
            })},
           {"the same without its required member", fieldCodingShapesBase + R"(,"otherNote":"n")", FieldCodingShapes{}},
           {"a list element that does not convert is left out",
            R"("group":{"flag":false,"name":""},"ids":[],"raw":[],"texts":{},"kept":[{"innerId":)" + other +
                R"(},{"innerId":"nope"}])",
            fieldCodingShapesWith([](FieldCodingShapes& s) {
              // One of the two elements sent survives, because the id "nope" does not convert.
              s.kept = {{fieldCodingOther, {}}};
            })},
           {"a list element of the wrong form is not",
            R"("group":{"flag":false,"name":""},"ids":[],"raw":[],"texts":{},"kept":[{"innerId":5}])", none},
           {"an id that does not convert is left out of a list of ids",
            R"("group":{"flag":false,"name":""},"kept":[],"raw":[],"texts":{},"ids":[)" + other + R"(,"nope"])",
            fieldCodingShapesWith([](FieldCodingShapes& s) { s.ids = {fieldCodingOther}; })},
           {"an id that is not a text", R"("group":{"flag":false,"name":""},"kept":[],"raw":[],"texts":{},"ids":[1])",
            none},
           {"objects as they are", R"("group":{"flag":false,"name":""},"ids":[],"kept":[],"texts":{},"raw":[{"a":1}])",
            fieldCodingShapesWith([](FieldCodingShapes& s) {
              // The braces are, from the outside, the list, one object and one member of it. The
              // explicit std::int64_t fixes the type of the number that the comparison sees.
              s.raw = {{{"a", std::int64_t{1}}}};
            })},
           {"an element of them that is not an object",
            R"("group":{"flag":false,"name":""},"ids":[],"kept":[],"texts":{},"raw":[1])", none},
           {"texts by name", R"("group":{"flag":false,"name":""},"ids":[],"kept":[],"raw":[],"texts":{"a":"b"})",
            fieldCodingShapesWith([](FieldCodingShapes& s) {
              s.texts = {{"a", "b"}};
            })},
           {"a named value that is not a text",
            R"("group":{"flag":false,"name":""},"ids":[],"kept":[],"raw":[],"texts":{"a":1})", none},
       }) {
    EXPECT_EQ(Wire::recordAnswer<FieldCodingShapes>(base::bytesOf("{" + c.members + "}")), c.answer) << c.name;
  }
}

TEST(WireFieldCoding, EachShapeIsWrittenAsItIsRead) {
  // Every member gets a value other than its default, so one that the writing forgot would show up
  // as a difference in the text.
  FieldCodingShapes every;
  every.note = "n";
  every.inner = FieldCodingInner{fieldCodingID, std::nullopt};
  every.words = {{FieldCodingWord::fallback}};
  every.name = "a";
  every.flag = true;
  every.left = "l";
  every.right = "r";
  every.renamed = FieldCodingInner{fieldCodingOther, "o"};
  every.kept = {{fieldCodingID, "k"}};
  every.ids = {fieldCodingOther};
  every.raw = {{{"a", std::int64_t{1}}}};
  every.texts = {{"x", "y"}};
  // Can be built in memory but has no form on the wire: with right missing, the whole "pair"
  // object is left out and the text equals that of an empty record.
  FieldCodingShapes halfAPair;
  halfAPair.left = "l";
  struct Case {
    std::string name;
    FieldCodingShapes shapes;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{
           {"nothing given: the null and the group are still there", {}, fieldCodingShapesBare},
           {"half a pair is no pair", halfAPair, fieldCodingShapesBare},
           {"every member", every,
            R"({"group":{"flag":true,"name":"a"},"ids":["7c9e6679-7425-40de-944b-e07fc1f90ae7"],)"
            R"("inner":{"innerId":"6b29fc40-ca47-1067-b31d-00dd010662da"},)"
            R"("kept":[{"innerId":"6b29fc40-ca47-1067-b31d-00dd010662da","innerNote":"k"}],"note":"n",)"
            R"("otherId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","otherNote":"o","pair":{"left":"l","right":"r"},)"
            R"("raw":[{"a":1}],"texts":{"x":"y"},"words":["Fallback"]})"},
       }) {
    auto body = Wire::encode(Wire::fieldsObject(c.shapes));
    ASSERT_TRUE(body) << c.name;
    EXPECT_EQ(base::textOf(*body), c.text) << c.name;
    // Half a pair loses its left when written, so reading the text back could not give the same
    // record. The round trip is checked only where both halves are there or both are missing.
    if (c.shapes.left.has_value() == c.shapes.right.has_value()) {
      EXPECT_EQ(Wire::recordAnswer<FieldCodingShapes>(*body), std::optional(c.shapes)) << c.name;
    }
  }
  // A member listed directly gives its own key. One inside a group gives an empty text, since its
  // key means something only within the group's object.
  EXPECT_EQ(Wire::keyOf(&FieldCodingShapes::ids), "ids");
  EXPECT_EQ(Wire::keyOf(&FieldCodingShapes::name), "") << "a grouped member has no key of the outer record";
}

}  // namespace

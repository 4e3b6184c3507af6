/*
 * Checks that one list of member names is enough to drive a coder. The first tests expand
 * `MARLOWGATE_FIELDS` against a recorder that stores what it receives, which shows names, values
 * and order directly. The last one declares a record with `MARLOWGATE_CODED_FIELDS` and sends it
 * through the real writer, reader and path lister.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "packages/formats/FieldList.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace {

// Notes each field as a coder is handed it.
struct FieldListRecorder {
  // Kept in call order, so comparing the vectors also checks the order of the fields.
  std::vector<std::pair<std::string, int>> fields;
  void field(const char* key, int value) { fields.emplace_back(key, value); }
};

// The three values differ, so a name paired with the wrong member would show.
struct FieldListRecord {
  int at = 1, length = 2, cause = 3;
};

// Seventy members, f0 = 0 ... f69 = 69: more fields than any document's record holds.
#define FIELD_LIST_TENS(d) d##0, d##1, d##2, d##3, d##4, d##5, d##6, d##7, d##8, d##9
// The digit is pasted onto the argument: `f` gives f0 to f9, `f1` gives f10 to f19, and `f6` gives
// f60 to f69.
struct FieldListWideRecord {
  int FIELD_LIST_TENS(f), FIELD_LIST_TENS(f1), FIELD_LIST_TENS(f2), FIELD_LIST_TENS(f3), FIELD_LIST_TENS(f4),
      FIELD_LIST_TENS(f5), FIELD_LIST_TENS(f6);
};

TEST(FieldList, HandsEachNamedMemberToTheCoderUnderItsOwnNameInTheOrderNamed) {
  FieldListRecord record;
  FieldListRecorder one, three, reordered;
  MARLOWGATE_FIELDS(one, record, length);
  MARLOWGATE_FIELDS(three, record, at, length, cause);
  MARLOWGATE_FIELDS(reordered, record, cause, at);
  using Fields = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(one.fields, (Fields{{"length", 2}}));
  EXPECT_EQ(three.fields, (Fields{{"at", 1}, {"length", 2}, {"cause", 3}}));
  EXPECT_EQ(reordered.fields, (Fields{{"cause", 3}, {"at", 1}}));
}

TEST(FieldList, NamesEveryFieldOfAWideRecord) {
  FieldListWideRecord wide;
  // Pasting affects the last token of the argument, so `&wide.f1` becomes `&wide.f10` to
  // `&wide.f19`. The array position therefore equals the number in the member's name.
  int* members[] = {FIELD_LIST_TENS(&wide.f),  FIELD_LIST_TENS(&wide.f1), FIELD_LIST_TENS(&wide.f2),
                    FIELD_LIST_TENS(&wide.f3), FIELD_LIST_TENS(&wide.f4), FIELD_LIST_TENS(&wide.f5),
                    FIELD_LIST_TENS(&wide.f6)};
  for (int i = 0; i < 70; ++i) *members[i] = i;
  FieldListRecorder coder;
  MARLOWGATE_FIELDS(coder, wide, FIELD_LIST_TENS(f), FIELD_LIST_TENS(f1), FIELD_LIST_TENS(f2), FIELD_LIST_TENS(f3),
                    FIELD_LIST_TENS(f4), FIELD_LIST_TENS(f5), FIELD_LIST_TENS(f6));
  // An assertion that stops the test, because the loop below indexes 70 entries.
  ASSERT_EQ(coder.fields.size(), 70u);
  for (int i = 0; i < 70; ++i) {
    EXPECT_EQ(coder.fields[i].first, "f" + std::to_string(i));
    EXPECT_EQ(coder.fields[i].second, i);
  }
}
#undef FIELD_LIST_TENS

struct FieldListCodedTrack {
  std::string kind;
  std::optional<std::int64_t> channels;
  bool operator==(const FieldListCodedTrack&) const = default;
};

MARLOWGATE_CODED_FIELDS(FieldListCodedTrack, kind, channels)

TEST(FieldList, ACodedRecordReadsWritesAndListsTheNamedFieldsAlike) {
  const FieldListCodedTrack track{"audio", 2};
  auto json = marlowgate::toJSON(track);
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, marlowgate::JSONValue(marlowgate::JSONObject{{"kind", "audio"}, {"channels", 2}}));
  // A failed read holds no value and compares unequal to `track`, so this covers both success and
  // content.
  EXPECT_EQ(marlowgate::fromJSON<FieldListCodedTrack>(*json), track);
  EXPECT_EQ(marlowgate::listedPaths<FieldListCodedTrack>(), (std::vector<std::string>{"kind", "channels"}));
  // The reader keeps the forms' rules: a required member missing, an optional one absent.
  EXPECT_FALSE(marlowgate::fromJSON<FieldListCodedTrack>(marlowgate::JSONObject{{"channels", 2}}));
  EXPECT_EQ(marlowgate::fromJSON<FieldListCodedTrack>(marlowgate::JSONObject{{"kind", "screen"}}),
            (FieldListCodedTrack{"screen", std::nullopt}));
}

}  // namespace

/*
 * Feeds single JSON lines to the decoders of the consent, share and terms records and checks which
 * ones are accepted, then encodes a consent record again and compares the text. The lines are
 * joined from raw-string pieces around one shared moment, so a refused line differs from an
 * accepted one by a single fault.
 */
#include <gtest/gtest.h>

#include "packages/consent/ConsentRecords.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace {

using namespace marlowgate;

// Has no comma or brace at either end, so each line adds its own. The "bad moment" case shows a
// form that is refused: no milliseconds, and `Z` in place of a numeric offset.
const std::string at = R"("at":"2026-12-01T10:00:00.000+01:00")";

// Drops the reason for a failed decoding and keeps only whether there is a record, which is what
// the tables compare.
template <typename Record>
std::optional<Record> read(const std::string& line) {
  auto record = decodeJSON<Record>(line);
  if (!record) return std::nullopt;
  return *record;
}

TEST(ConsentRecords, ConsentLinesReadOnlyWithEveryRequiredMemberAndAKnownState) {
  struct Case {
    const char* name;
    std::string line;
    bool reads;
  };
  // Ends without a closing brace, which each case adds. Cases that change or leave out one of
  // these members spell the whole line out instead.
  const std::string rest = R"("appVersion":"1.0","by":"person","policyVersion":4,)" + at;
  const Case cases[] = {
      {"complete", R"({"purpose":"usage_reporting","state":"granted",)" + rest + "}", true},
      {"any purpose", R"({"purpose":"introduction","state":"withdrawn",)" + rest + "}", true},
      {"null words version", R"({"purpose":"x","state":"granted","wordsVersion":null,)" + rest + "}", true},
      {"unknown state", R"({"purpose":"x","state":"maybe",)" + rest + "}", false},
      {"state in capitals", R"({"purpose":"x","state":"Granted",)" + rest + "}", false},
      {"no by", R"({"purpose":"x","state":"granted","appVersion":"1.0","policyVersion":4,)" + at + "}", false},
      {"unknown by",
       R"({"purpose":"x","state":"granted","appVersion":"1.0","by":"robot","policyVersion":4,)" + at + "}", false},
      {"bad moment",
       R"({"purpose":"x","state":"granted","appVersion":"1.0","by":"person","policyVersion":4,)"
       R"("at":"2026-12-01T10:00:00Z"})",
       false},
      {"policy as text",
       R"({"purpose":"x","state":"granted","appVersion":"1.0","by":"person","policyVersion":"4",)" + at + "}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read<ConsentRecord>(c.line).has_value(), c.reads) << c.name;
}

TEST(ConsentRecords, AbsentOptionalMembersStayAbsentAndKeysAreSorted) {
  auto record = read<ConsentRecord>(R"({"purpose":"usage_reporting","state":"withdrawn","appVersion":"1.0",)"
                                    R"("by":"account","policyVersion":4,)" +
                                    at + "}");
  // Stops the test here on failure, because the lines below dereference the record.
  ASSERT_TRUE(record);
  EXPECT_FALSE(allows(record->state));
  EXPECT_EQ(record->by, ChangedBy::account);
  EXPECT_EQ(record->wordsVersion, std::nullopt);
  auto line = encodeJSON(*record, JSONStyle::compact);
  ASSERT_TRUE(line);
  // Comparing the whole text also shows that the absent `wordsVersion` is left out, not written as
  // null. `appVersion` comes before `at` because "p" sorts before "t".
  EXPECT_EQ(*line, R"({"appVersion":"1.0",)" + at +
                       R"(,"by":"account","policyVersion":4,"purpose":"usage_reporting","state":"withdrawn"})");

  record->wordsVersion = 1;
  line = encodeJSON(*record, JSONStyle::compact);
  // `wordsVersion` sorts after `state`, so once set it must be the last member.
  EXPECT_TRUE(line->ends_with(R"("state":"withdrawn","wordsVersion":1})"));
}

TEST(ConsentRecords, ShareAndTermsLines) {
  struct Case {
    const char* name;
    std::string line;
    bool reads;
  };
  const Case shares[] = {
      {"nothing sent", R"({"purpose":"sharing","recipient":"a","sent":[],)" + at + "}", true},
      {"items", R"({"purpose":"sharing","recipient":"a","sent":[{"kind":"images","amount":0}],)" + at + "}", true},
      {"item without amount", R"({"purpose":"sharing","recipient":"a","sent":[{"kind":"images"}],)" + at + "}", false},
      {"no sent", R"({"purpose":"sharing","recipient":"a",)" + at + "}", false},
  };
  for (const auto& c : shares) EXPECT_EQ(read<ShareRecord>(c.line).has_value(), c.reads) << c.name;
  // Reuses the first row by index, so the "nothing sent" case has to stay first.
  auto share = read<ShareRecord>(shares[0].line);
  ASSERT_TRUE(share);
  EXPECT_TRUE(share->sent.empty());
  EXPECT_EQ(share->reference, std::nullopt);

  const std::string terms = R"({"termsVersion":1,"policyVersion":4,"appVersion":"1.0",)" + at;
  EXPECT_EQ(read<TermsRecord>(terms + R"(,"surface":"web"})")->surface, Surface::web);
  EXPECT_FALSE(read<TermsRecord>(terms + R"(,"surface":"android"})"));
  EXPECT_FALSE(read<TermsRecord>(terms + "}"));

  // Order counts in this comparison, and it is not the sorted order of encoded keys: `at` follows
  // the members of `sent`.
  EXPECT_EQ(ShareRecord::fieldPaths(), (std::vector<std::string>{"purpose", "recipient", "sent[].kind", "sent[].amount",
                                                                 "at", "reference", "wordsVersion"}));
}

}  // namespace

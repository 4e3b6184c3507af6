/*
 * Compares whole English sentences about people, series, merges and sharing, so a changed word,
 * plural or comma fails here. Small builders make people with a chosen name, record count, user
 * flag and last day, and several tests run a table of such inputs through one function. The last
 * test leaves the wording and checks which people a merge offers, in what order, and how typed
 * text narrows them. No state passes from one test to the next.
 */
#include "core/People/PeopleWords.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Formatting/DisplayFormats.hpp"
#include "core/Formatting/StandardCollation.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"
#include "core/People/MergeIntoChoices.hpp"

namespace tallowmere {
namespace {

const L10n::Strings& wordsEnglish() { return L10n::shippedEnglish(); }

// A text that does not parse fails the test but does not stop it: the default timestamp is
// returned, so the remaining rows of a table still run.
marlowgate::Timestamp wordsDay(const char* text) {
  const auto day = marlowgate::Timestamp::fromText(text);
  EXPECT_TRUE(day) << text;
  return day.value_or(marlowgate::Timestamp{});
}
// Goes through the program's own formatter, so an expected sentence built with it does not fix how
// a day is written.
std::string dayText(const char* text) { return DisplayFormats::rowDay(wordsDay(text), wordsEnglish().locale()); }

// The id is derived from the name, the count and the user flag, so equal arguments give the same
// person on every run, while "Ann" with 1 record and "Ann" with 2 are two people. `last` does not
// enter the id. Record ids are derived from the person's id, so people with different ids share no
// records.
PersonEntry wordsPerson(const std::string& name, int records, bool isUser = false, const char* last = nullptr) {
  PersonEntry p;
  p.id = base::UUID::nameBased(base::UUID{}, name + std::to_string(records) + (isUser ? "u" : ""));
  p.name = name;
  p.isUser = isUser;
  for (int n = 0; n < records; ++n) p.recordIDs.push_back(base::UUID::nameBased(p.id, std::to_string(n)));
  if (last) p.last = wordsDay(last);
  return p;
}

TEST(PeopleWords, TheResultLineOfEachAct) {
  using L = PeopleLine;
  struct Case {
    L::Kind kind;
    std::string expected;
  };
  // Merging into the user drops the record count and goes before the same-name sentence, as the
  // two "Bob merged into you." rows show. Lists of names take "and" for two, and commas with a
  // last ", and" for three.
  const std::vector<Case> cases{
      {L::Renamed{"Bob", "Robert", 3}, "Bob renamed to Robert in 3 records."},
      {L::Deleted{"Bob", 1}, "Bob deleted from 1 record."},
      {L::Deleted{"Bob", 0}, "Bob deleted."},  // in no record: no records words
      {L::Merged{"Bob", "Me", 2, true, std::nullopt}, "Bob merged into you."},
      {L::Merged{"Bob", "Me", 2, true, SameNamePeople{1, 1, std::nullopt, std::nullopt}}, "Bob merged into you."},
      {L::Merged{"Bob", "Robert", 2, false, std::nullopt}, "Bob merged into Robert in 2 records."},
      {L::Merged{"Ann", "Ann", 2, false, SameNamePeople{2, 3, std::nullopt, std::nullopt}},
       "The two people named Ann became one."},
      {L::MergedSeveral{{"Bob", "Rob", "Bobby"}, "Robert", 4, false},
       "Bob, Rob, and Bobby merged into Robert in 4 records."},
      {L::MergedSeveral{{"Bob", "Rob"}, "Me", 4, true}, "Bob and Rob merged into you."},
      {L::Failed{true}, "The change could not be made."},
  };
  for (const auto& c : cases) EXPECT_EQ(PeopleWords::line(wordsEnglish(), {c.kind, true}), c.expected);
}

TEST(PeopleWords, TheUserWithoutANameIsMe) {
  struct Case {
    PersonEntry entry;
    std::string name, show;
  };
  // A user without a name gets "Me" and "My"; once named, the user is worded like anyone else,
  // with the name in the possessive.
  const std::vector<Case> cases{
      {wordsPerson("", 2, true), "Me", "Show My Records"},
      {wordsPerson("Dana", 2, true), "Dana", "Show Dana’s Records"},
      {wordsPerson("Ann", 1), "Ann", "Show Ann’s Records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PeopleWords::name(wordsEnglish(), c.entry), c.name);
    EXPECT_EQ(PeopleWords::showRecords(wordsEnglish(), c.entry), c.show);
  }
}

TEST(PeopleWords, RefusalsAndBlocks) {
  EXPECT_EQ(PeopleWords::refusal(wordsEnglish(), PeopleRefusal::unreachable),
            "A recordings folder cannot be reached, so people cannot be changed now.");
  EXPECT_EQ(PeopleWords::refusal(wordsEnglish(), PeopleRefusal::recording),
            "People cannot be changed while recording.");
  EXPECT_EQ(PeopleWords::refusal(wordsEnglish(), PeopleRefusal::undoUnreachable), "Undo the last change first.");
  EXPECT_EQ(PeopleWords::block(wordsEnglish(), PersonActBlock::recording), "People cannot be changed while recording.");
  // No words is an empty optional and not an empty string, both for a running act and for no block
  // at all.
  EXPECT_EQ(PeopleWords::block(wordsEnglish(), PersonActBlock::running), std::nullopt) << "a running act has no words";
  EXPECT_EQ(PeopleWords::block(wordsEnglish(), std::nullopt), std::nullopt);
}

TEST(PeopleWords, HowAPersonTookPart) {
  struct Case {
    bool isUser;
    std::int64_t spokeIn, onListIn, everyRecord;
    std::string expected;
  };
  // "In every record" needs the user, at least one record spoken in, and a spoken count that
  // reaches the total. The count may exceed it, as with 10 of 9. With 0 of 0 the comparison alone
  // would hold, so speaking in none has to be ruled out separately.
  const std::vector<Case> cases{
      {true, 10, 0, 10, "In every record"},
      {true, 10, 3, 9, "In every record"},
      {true, 0, 0, 0, "In no record"},  // never every record without speaking
      {true, 9, 0, 10, "Spoke in 9 records"},
      {false, 10, 0, 10, "Spoke in 10 records"},  // only the user is in every record
      {false, 1200, 3, 10, "Spoke in 1,200 and listed in 3"},
      {false, 1, 0, 10, "Spoke in 1 record"},
      {false, 0, 1, 10, "Listed in 1 record"},
      {false, 0, 0, 10, "In no record"},
  };
  for (const auto& c : cases) {
    // The person has no record ids, so the expected counts can come only from the two fields set
    // below.
    auto person = wordsPerson("Ann", 0, c.isUser);
    person.spokeIn = c.spokeIn;
    person.onListIn = c.onListIn;
    EXPECT_EQ(PeopleWords::part(wordsEnglish(), person, c.everyRecord), c.expected)
        << c.spokeIn << " " << c.onListIn << " of " << c.everyRecord;
  }
}

// The row's line adds the every-meeting agreement where it tells the person something.
TEST(PeopleWords, ARowsLineSaysHowSharingEveryMeetingStands) {
  using Actor = SharingAgreement::Actor;
  // Noon UTC falls on March 12 in any zone from twelve hours behind to just under twelve ahead, so
  // the expected "Mar 12" does not hang on where the test runs.
  const auto agreedAt = std::chrono::sys_days(std::chrono::year(2026) / 3 / 12) + std::chrono::hours(12);
  struct Case {
    const char* shows;
    std::optional<SharingState> state;  // none: not a partner
    std::optional<Actor> askedBy, pausedBy;
    bool askVerified, agreedDayKnown;
    std::string expected;
  };
  // Words are added in three situations: sharing is on, the user paused it, or the user asked and
  // no answer is verified yet. Any other row must give the plain line, even with an agreed day
  // set, so the day alone adds nothing.
  const std::vector<Case> cases{
      {"not a partner", std::nullopt, {}, {}, false, true, "Spoke in 2 records"},
      {"sharing, with the day agreed",
       SharingState::on,
       Actor::them,
       {},
       false,
       true,
       "Spoke in 2 records, sharing every meeting since Mar 12"},
      {"sharing, the day unknown",
       SharingState::on,
       Actor::me,
       {},
       false,
       false,
       "Spoke in 2 records, sharing every meeting"},
      {"paused here", SharingState::paused, Actor::me, Actor::me, false, true, "Spoke in 2 records, paused by you"},
      {"paused by them", SharingState::paused, Actor::me, Actor::them, false, true, "Spoke in 2 records"},
      {"paused by an account's deletion", SharingState::paused, Actor::me, Actor::accountDeletion, false, true,
       "Spoke in 2 records"},
      {"asked here, no answer", SharingState::asked, Actor::me, {}, false, true, "Spoke in 2 records, waiting"},
      {"asked here, their answer verified", SharingState::asked, Actor::me, {}, true, true, "Spoke in 2 records"},
      {"asked by them", SharingState::asked, Actor::them, {}, false, true, "Spoke in 2 records"},
      {"stopped", SharingState::stopped, Actor::me, {}, false, true, "Spoke in 2 records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    auto person = wordsPerson("Ann", 0);
    person.spokeIn = 2;
    std::optional<SharingAgreement> sharing;
    // Without a state the agreement stays empty, which is how someone who is not a partner is
    // passed; the row's other sharing values are then unused.
    if (c.state) {
      sharing.emplace();
      sharing->state = *c.state;
      sharing->askedBy = c.askedBy;
      sharing->pausedBy = c.pausedBy;
      sharing->askVerified = c.askVerified;
      if (c.agreedDayKnown) sharing->agreedAt = agreedAt;
    }
    EXPECT_EQ(PeopleWords::partAndSharing(wordsEnglish(), person, 10, sharing), c.expected);
  }
}

TEST(PeopleWords, TheMergeOfferSaysWhoBecomesWhom) {
  const auto bob = wordsPerson("Bob", 3);
  // The 3 is Bob's record count, the person being merged away, and not the user's 5. The count
  // appears when the user is kept and is left out for Robert below.
  EXPECT_EQ(PeopleWords::mergeOfferSentence(wordsEnglish(), bob, wordsPerson("Me", 5, true)),
            "Bob become you in 3 records.");
  EXPECT_EQ(PeopleWords::mergeOfferSentence(wordsEnglish(), bob, wordsPerson("Robert", 5)), "Bob become Robert.");
  // Case, outer spaces and inner runs of spaces do not make two names.
  EXPECT_EQ(PeopleWords::mergeOfferSentence(wordsEnglish(), wordsPerson("  ann   lee ", 1), wordsPerson("Ann Lee", 2)),
            "Both are named Ann Lee; they become one.");
  EXPECT_EQ(PeopleWords::mergeOfferButton(wordsEnglish(), wordsPerson("Robert", 1)), "Robert, 1 record");
}

TEST(PeopleWords, MergeSheetHeadingNamesTheOthersOnlyWhenTheUserIsKept) {
  // The user stands between the other two, so the heading has to leave them out wherever they are
  // in the list: three people give "Merge 2 people into you". Without the user, the second heading
  // counts all three.
  const std::vector<PersonEntry> withUser{wordsPerson("Bob", 1), wordsPerson("Me", 2, true), wordsPerson("Rob", 1)};
  EXPECT_EQ(PeopleWords::mergeSheetHeading(wordsEnglish(), withUser), "Merge 2 people into you");
  EXPECT_EQ(PeopleWords::mergeSheetYouKept(wordsEnglish(), withUser), "You are kept as Bob and Rob.");
  EXPECT_EQ(PeopleWords::mergeSheetHeading(wordsEnglish(),
                                           {wordsPerson("Bob", 1), wordsPerson("Rob", 1), wordsPerson("Bobby", 1)}),
            "Merge 3 people");
  EXPECT_EQ(PeopleWords::mergeSheetChoice(wordsEnglish(), wordsPerson("Bob", 2)), "Bob, 2 records");
}

TEST(PeopleWords, ASeriesIsHeldWithTheFirstWordOfEachName) {
  SeriesEntry series;
  EXPECT_EQ(PeopleWords::seriesWith(wordsEnglish(), series), "") << "no people, no words";
  // Spaces before a name are skipped before its first word is taken, so "  Ann Lee" gives "Ann".
  // The numbers beside the names do not reach the sentence.
  series.people = {{"  Ann Lee", 3, false}, {"Bob", 2, false}, {"", 1, false}, {"Me Myself", 1, true}};
  EXPECT_EQ(PeopleWords::seriesWith(wordsEnglish(), series), "With Ann, Bob, , and Me");
}

TEST(PeopleWords, TheSeriesHeadCountsARecordInTwoSeriesOnce) {
  SeriesEntry a, b;
  const auto r1 = base::UUID::nameBased(base::UUID{}, "1"), r2 = base::UUID::nameBased(base::UUID{}, "2"),
             r3 = base::UUID::nameBased(base::UUID{}, "3");
  a.recordIDs = {r1, r2};
  b.recordIDs = {r2, r3};
  // The two series hold four entries, but r2 is in both, so the head says 3. Adding up the sizes
  // of the series would give 4.
  EXPECT_EQ(PeopleWords::seriesHead(wordsEnglish(), {a, b}, 1200), "2 series, 3 of 1,200 records");
  EXPECT_EQ(PeopleWords::seriesHead(wordsEnglish(), {}, 0), "0 series, 0 of 0 records");
}

TEST(PeopleWords, QuestionsBeforeDeletingAndMerging) {
  const auto& e = wordsEnglish();
  using Q = PersonQuestion;
  // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // comma between the two texts would otherwise split the macro's arguments.
  EXPECT_EQ(PeopleWords::question(e, {Q::Delete{{}, "Bob", 2, false}}, std::nullopt, std::nullopt),
            (PeopleWords::QuestionTexts{"Delete Bob?", "Bob is removed from 2 records."}));
  // The last flag of the question adds the sentence about voices; the record count of 1 also
  // brings the singular.
  EXPECT_EQ(PeopleWords::question(e, {Q::Delete{{}, "Bob", 1, true}}, std::nullopt, std::nullopt).message,
            "Bob is removed from 1 record. Their voices become unnamed.");

  // The kept person is the user and also has the name of the one merged away, so both special
  // wordings could apply. The user's must win.
  const auto me = wordsPerson("Bob", 4, true);
  EXPECT_EQ(PeopleWords::question(e, {Q::Merge{{}, "Bob", me.id, "Bob", 2}}, std::nullopt, me),
            (PeopleWords::QuestionTexts{"Merge Bob into you?", "Bob in 2 records becomes you."}))
      << "the user's texts even for one name";
  EXPECT_EQ(PeopleWords::question(e, {Q::Merge{{}, "Bob", {}, "Robert", 2}}, std::nullopt, wordsPerson("Robert", 1)),
            (PeopleWords::QuestionTexts{"Merge Bob into Robert?", "Bob in 2 records becomes Robert."}));
}

TEST(PeopleWords, TwoPeopleOfOneNameAreToldApartByLastDayOrRecords) {
  const auto& e = wordsEnglish();
  struct Case {
    PersonEntry merged, kept;
    std::string expected;
  };
  const std::string march = dayText("2026-03-02T10:00:00.000+01:00"), may = dayText("2026-05-07T10:00:00.000+01:00");
  // The names match despite case or outer spaces, yet are printed as written, which is why "Ann "
  // leaves two spaces before "in 3 records". The number that ends each message is the merged
  // person's: in the last row 1 and not 3 or 4.
  const std::vector<Case> cases{
      // as many records, both days known: each by its day
      {wordsPerson("Ann", 2, false, "2026-03-02T10:00:00.000+01:00"),
       wordsPerson("ann", 2, false, "2026-05-07T10:00:00.000+01:00"),
       "Ann, last in “" + march + "” and ann, last in “" + may + "” become one person in 2 records."},
      // as many records, one day unknown: that side by its records
      {wordsPerson("Ann", 2, false, "2026-03-02T10:00:00.000+01:00"), wordsPerson("Ann", 2),
       "Ann, last in “" + march + "” and Ann in 2 records become one person in 2 records."},
      // different counts: records on both sides, days known or not
      {wordsPerson("Ann", 1, false, "2026-03-02T10:00:00.000+01:00"),
       wordsPerson("Ann ", 3, false, "2026-05-07T10:00:00.000+01:00"),
       "Ann in 1 record and Ann  in 3 records become one person in 1 record."},
  };
  for (const auto& c : cases) {
    const PersonQuestion q{
        PersonQuestion::Merge{c.merged.id, c.merged.name, c.kept.id, c.kept.name, c.merged.records()}};
    // Both people are passed, since telling them apart takes the last day and record count of
    // each, which the question itself does not carry.
    const auto texts = PeopleWords::question(e, q, c.merged, c.kept);
    EXPECT_EQ(texts.title, "Merge the two people named " + c.merged.name + "?");
    EXPECT_EQ(texts.message, c.expected);
  }
}

TEST(MergeIntoChoices, TheUserFirstThenNamesInAFileBrowsersOrder) {
  const StandardCollation collation("en");
  const auto merged = wordsPerson("Zed", 1);
  const auto room10 = wordsPerson("Room 10", 1), room9 = wordsPerson("room 9", 1), me = wordsPerson("Zoe", 1, true),
             annA = wordsPerson("Ann", 1), annB = wordsPerson("Ann", 2), anna = wordsPerson("anna", 1);
  // The input is out of order on purpose: annB comes before annA, so "Ann/2" before "Ann/1" in the
  // result proves that equal names are not reordered. The count after the slash is what tells the
  // two apart.
  const std::vector<PersonEntry> all{room10, merged, annB, me, room9, anna, annA};
  std::vector<std::string> order;
  for (const auto& p : mergeIntoChoices(all, merged.id, "", collation))
    order.push_back(p.name + "/" + std::to_string(p.records()));
  EXPECT_EQ(order, (std::vector<std::string>{"Zoe/1", "Ann/2", "Ann/1", "anna/1", "room 9/1", "Room 10/1"}))
      << "equal names keep the library's order; case does not change it; 9 before 10; the person itself is not offered";

  struct Case {
    std::string find;
    std::vector<std::string> names;
  };
  // Typed text matches from the start of a word, ignoring case and accents: "9" finds "room 9" by
  // its second word but "nn" finds nothing in "Ann". Blank text filters nothing out, and matches
  // keep the order checked above.
  const std::vector<Case> cases{
      {"  ", {"Zoe", "Ann", "Ann", "anna", "room 9", "Room 10"}},
      {"ROOM", {"room 9", "Room 10"}},
      {"9", {"room 9"}},  // a later word
      {"nn", {}},         // only inside a word
      {"ÁNN", {"Ann", "Ann", "anna"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const auto& p : mergeIntoChoices(all, merged.id, c.find, collation)) names.push_back(p.name);
    EXPECT_EQ(names, c.names) << c.find;
  }
  // "Zoe" matches nobody but the user, who is the one being merged here, so leaving that person
  // out empties the list.
  EXPECT_TRUE(mergeIntoChoices(all, me.id, "Zoe", collation).empty()) << "the user merged away is not offered";
}

}  // namespace
}  // namespace tallowmere

/*
 * Tests which names are offered while a voice is being named. The first test checks the matching
 * rule alone; the rest call Suggestions::compute with small sets of attendees, named voices and
 * library people, and check the order, the notes, the limit of eight and the new-person entry.
 * Expected lists are compared by name in order, so a changed order fails as well as a missing
 * entry.
 */
#include <gtest/gtest.h>

#include "core/Naming/Suggestions.hpp"

namespace tallowmere {
namespace {

using Note = NameSuggestion::Note;
using Group = NameSuggestion::Group;

TEST(SuggestionsTest, MatchesTheStartOfTheNameOrOfOneOfItsWordsWithCaseAndAccentsFolded) {
  struct Case {
    const char* name;
    const char* typed;
    bool matches;
  };
  // The emoji case types a thumbs-up while the name begins with a thumbs-up plus a skin tone. Its
  // bytes are a prefix of the name, but the two code points form one character, so it must not
  // match. In the last case ß folds to ss, which makes the name begin with "strass".
  const Case cases[] = {
      {"Ada Lovelace", "", true},                                           // nothing typed matches everybody
      {"Ada Lovelace", "   ", true},                                        // nor does typed whitespace
      {"Ada Lovelace", "ada", true},                                        // the start, case folded
      {"ada lovelace", "ADA L", true},                                      // upper-case typed text, across the space
      {"Ada Lovelace", "love", true},                                       // the start of the second word
      {"Ada Lovelace", "lace", false},                                      // the middle of a word
      {"Mary-Jane Holt", "jane", false},                                    // a hyphen does not split
      {"O'Brien", "brien", false},                                          // nor does an apostrophe
      {"Élodie Durand", "elo", true},                                       // a plain letter matches the accented one
      {"Elodie Durand", "élo", true},                                       // and the other way round
      {"Zoe\xCC\x88 Park", "zoe", true},                                    // a decomposed accent folds away too
      {"  Ada   Lovelace ", "ada  lov", true},                              // both are cleaned first
      {"Ann", "Anna", false},                                               // typed text longer than the name
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD Fan", "\xF0\x9F\x91\x8D", false},  // never half a character
      {"Straße", "STRASS", true},                                           // full case folding
  };
  for (const auto& c : cases) EXPECT_EQ(Suggestions::matches(c.name, c.typed), c.matches) << c.name << " / " << c.typed;
}

// The id is derived from the name, so equal names give equal ids in every run and different names
// give different people.
PersonRow person(const std::string& name, bool isUser = false) {
  PersonRow row;
  row.id = base::UUID::nameBased(base::UUID{}, "person " + name);
  row.name = name;
  row.isUser = isUser;
  return row;
}

std::vector<std::string> names(const std::vector<NameSuggestion>& list) {
  std::vector<std::string> out;
  for (const auto& entry : list) out.push_back(entry.name);
  return out;
}

TEST(SuggestionsTest, WithNothingTypedListsTheProposalAttendeesSpeakersAndTheUserOfThisRecordOnly) {
  const auto grace = person("Grace Hopper");
  // Bob is both an attendee and the name of voice 3, and appears once, after the attendees who
  // name no voice. The attendee "grace hopper" keeps that spelling although the library writes it
  // with capitals; the match goes by the folded name. The spaces around Sam are trimmed.
  auto result = Suggestions::compute("", {"Ada", "Bob", "grace hopper"}, " Sam ", {{3, "Bob", std::nullopt}}, "Carol",
                                     {{grace, "Standup"}, {person("Sam", true), std::nullopt}});
  EXPECT_EQ(names(result.thisRecord), (std::vector<std::string>{"Carol", "Ada", "grace hopper", "Bob", "Sam"}));
  EXPECT_EQ(result.thisRecord[0].note, Note{Note::Proposed{}});
  EXPECT_EQ(result.thisRecord[2].personID, grace.id) << "an attendee known to the library carries the person";
  EXPECT_EQ(result.thisRecord[3].note, Note{Note::Speaker{3}})
      << "an attendee naming a voice is offered as the speaker";
  EXPECT_EQ(result.thisRecord[4].note, Note{Note::You{}});
  EXPECT_TRUE(result.library.empty());
  EXPECT_FALSE(result.newPerson);
  EXPECT_FALSE(result.more);
}

TEST(SuggestionsTest, TypedTextBringsLibraryPeopleAndANewPersonOnlyWhenNobodyKnownHasThatName) {
  const std::vector<Suggestions::LibraryPerson> people = {
      {person("Grace Hopper"), "Standup"}, {person("Gregor"), std::nullopt}, {person("Sam", true), std::nullopt}};
  // "gr" starts both library names but is nobody's whole name, so a new person is still offered
  // beside the two matches.
  auto typed = Suggestions::compute("gr", {"Ada"}, "Sam", {}, "Grace Hopper", people);
  EXPECT_TRUE(typed.thisRecord.empty()) << "the proposal is offered only while nothing is typed";
  EXPECT_EQ(names(typed.library), (std::vector<std::string>{"Grace Hopper", "Gregor"}));
  EXPECT_EQ(typed.library[0].note, Note{Note::LastIn{"Standup"}});
  EXPECT_EQ(typed.library[1].note, Note{Note::LastIn{""}});
  ASSERT_TRUE(typed.newPerson);
  EXPECT_EQ(typed.newPerson->name, "gr");

  // Cleaned and folded, the typed text equals the user's whole name, which rules out a new person.
  auto known = Suggestions::compute("  SAM ", {}, "Sam", {}, std::nullopt, people);
  EXPECT_FALSE(known.newPerson) << "the user's own name is known";
  EXPECT_EQ(names(known.thisRecord), (std::vector<std::string>{"Sam"}));
  EXPECT_TRUE(known.library.empty()) << "the user's own person row is never a library entry";

  auto fresh = Suggestions::compute("  Zed   Quux ", {}, "", {}, std::nullopt, people);
  ASSERT_TRUE(fresh.newPerson);
  // The new name is the cleaned text: spaces at the ends go and the run between the words becomes
  // one.
  EXPECT_EQ(fresh.newPerson->name, "Zed Quux");
  EXPECT_TRUE(fresh.newPersonLeads());
  EXPECT_EQ(fresh.all().size(), 1u);
}

TEST(SuggestionsTest, KeepsEightEntriesThisRecordFirstAndSaysThatMoreMatched) {
  std::vector<std::string> attendees;
  for (int n = 0; n < 12; ++n) attendees.push_back("Pat " + std::to_string(n));
  std::vector<Suggestions::LibraryPerson> people;
  for (int n = 0; n < 3; ++n) people.push_back({person("Patrick " + std::to_string(n)), std::nullopt});
  // Twelve attendees and three library people match. The attendees alone fill the eight places, so
  // the library list stays empty and more is set.
  auto result = Suggestions::compute("pat", attendees, "", {}, std::nullopt, people);
  EXPECT_EQ(result.thisRecord.size(), 8u);
  EXPECT_TRUE(result.library.empty());
  EXPECT_TRUE(result.more);

  // Two and three make five, which fits within eight, so nothing is held back.
  auto few = Suggestions::compute("pat", {"Pat 1", "Pat 2"}, "", {}, std::nullopt, people);
  EXPECT_EQ(few.thisRecord.size(), 2u);
  EXPECT_EQ(few.library.size(), 3u);
  EXPECT_FALSE(few.more);
}

TEST(SuggestionsTest, NamedVoicesComeByNumberAndAMissingVoiceCountsAsNumberZero) {
  // In number order the voices are Zed at 0, dora at 2 and Dora at 4. The last two share a key, so
  // the spelling of the lower number stays, whatever order they were passed in.
  auto result = Suggestions::compute(
      "", {}, "", {{4, "Dora", std::nullopt}, {0, "Zed", std::nullopt}, {2, "dora", std::nullopt}}, std::nullopt, {});
  EXPECT_EQ(names(result.thisRecord), (std::vector<std::string>{"Zed", "dora"})) << "one entry per key, first wins";
}

}  // namespace
}  // namespace tallowmere

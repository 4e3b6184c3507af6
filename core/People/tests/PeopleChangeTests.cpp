/*
 * Applies the rename, removal and merge of people to one record's documents in memory, with no
 * file or store involved. Each PeopleChanges call returns a function that takes the documents and
 * the moment of the act and gives back the changed documents. NamedPeople tells whose entries are
 * meant: by person id, by name key or by attendee id, with a list of attendees that belong to
 * somebody else. A withdrawn entry stays in its list with deletedAt set, so the tests check marks
 * and list sizes, not only names.
 */
#include <gtest/gtest.h>

#include "core/People/PeopleChange.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {
namespace {

// Everything documents() builds is stamped 100 and the changes run at 500, so a stamp tells
// whether an entry was touched.
const Timestamp before = at(100), moment = at(500);
// The ranges keep the kinds of id apart: people 1 to 4, voices 11 to 13, voice names from 20,
// attendees from 30.
const base::UUID ann = uuid(1), bob = uuid(2), otherAnn = uuid(3), target = uuid(4);
const base::UUID v1 = uuid(11), v2 = uuid(12), v3 = uuid(13);

// Without a person the choice can be matched by its name alone, as voice 2 is below.
VoiceName choice(int n, const base::UUID& voice, std::string name, std::optional<base::UUID> person = std::nullopt) {
  VoiceName c;
  c.id = uuid(n);
  c.createdAt = c.updatedAt = before;
  c.voiceID = voice;
  c.name = std::move(name);
  c.personID = person;
  return c;
}

RecordingDetails::Attendee attendee(int n, std::string name) {
  RecordingDetails::Attendee a;
  a.id = uuid(n);
  a.createdAt = a.updatedAt = before;
  a.name = std::move(name);
  return a;
}

// Voice 1 is Ann by her id under an outdated name; voice 2 is "ann" by name only; voice 3 is
// another Ann, made for another person. Attendees: Ann, "ANN " and another "Ann" the store links
// to the other Ann, and Bob.
PeopleDocuments documents() {
  PeopleDocuments d;
  d.transcript.emplace();
  d.transcript->updatedAt = before;
  d.transcript->names = {choice(20, v1, "Annie", ann), choice(21, v2, "ann"), choice(22, v3, "Ann", otherAnn)};
  d.details.emplace();
  d.details->attendees = {attendee(30, "Ann"), attendee(31, "ANN "), attendee(32, "Ann"), attendee(33, "Bob")};
  return d;
}

NamedPeople annPerson() {
  NamedPeople p;
  p.ids = {ann};
  // Compared without regard to case or outer blanks, so "ann", "Ann" and "ANN " all meet it.
  // "Annie" does not, which leaves that entry to be found by its person id.
  p.keys = {"ann"};
  // Attendee 32 has the same name as Ann, and only this list keeps her entry out of the change.
  p.otherAttendeeIDs = {uuid(32)};
  return p;
}

TEST(PeopleChangeTest, ARenameTakesThePersonsOwnEntriesByIdOrNameButNeverAnotherPersons) {
  auto changed = PeopleChanges::rename(annPerson(), "Anna")(documents(), moment);
  // The whole documents are compared, so a change to the third voice, to attendee 32 or to Bob
  // would fail the test too.
  auto expected = documents();
  expected.transcript->updatedAt = moment;
  for (int i : {0, 1}) {
    expected.transcript->names[i].name = "Anna";
    expected.transcript->names[i].updatedAt = moment;
  }
  for (int i : {0, 1}) {
    expected.details->attendees[i].name = "Anna";
    expected.details->attendees[i].updatedAt = moment;
  }
  EXPECT_EQ(changed, expected);
}

TEST(PeopleChangeTest, ADeletionKeepsTombstonesAndLeavesAReceivedRecordsNamesAlone) {
  auto changed = PeopleChanges::remove(annPerson())(documents(), moment);
  for (int i : {0, 1}) {
    EXPECT_EQ(changed.transcript->names[i].deletedAt, moment);
    EXPECT_EQ(changed.details->attendees[i].deletedAt, moment);
  }
  EXPECT_EQ(changed.transcript->names.size(), 3u);
  // The entry is called Ann but carries another person's id, and the id outweighs the name.
  EXPECT_FALSE(changed.transcript->names[2].deletedAt);
  EXPECT_FALSE(changed.details->attendees[2].deletedAt);

  // In a record received from another account only what carries the person's id is hers.
  auto received = documents();
  received.details->received.emplace();
  auto person = annPerson();
  // Names no longer count here, so attendee 31 is hers only through this link. Voice 2 and
  // attendee 30 match by name alone and have to stay.
  person.attendeeIDs = {uuid(31)};
  changed = PeopleChanges::remove(person)(received, moment);
  EXPECT_EQ(changed.transcript->names[0].deletedAt, moment);
  EXPECT_FALSE(changed.transcript->names[1].deletedAt);
  EXPECT_FALSE(changed.details->attendees[0].deletedAt);
  EXPECT_EQ(changed.details->attendees[1].deletedAt, moment);
}

TEST(PeopleChangeTest, AMergeNamesEachVoiceAnewAndListsTheTargetOnce) {
  struct Case {
    const char* what;
    std::vector<RecordingDetails::Attendee> attendees;
    std::vector<std::pair<std::string, bool>> expected;  // name, withdrawn
  };
  const Case cases[] = {
      {"target not listed: the first source attendee becomes the target, the next is withdrawn",
       {attendee(30, "Ann"), attendee(31, "ann"), attendee(33, "Bob")},
       {{"Tess", false}, {"ann", true}, {"Bob", false}}},
      {"target already listed: every source attendee is withdrawn",
       {attendee(34, "tess"), attendee(30, "Ann"), attendee(33, "Bob")},
       {{"tess", false}, {"Ann", true}, {"Bob", false}}},
  };
  // In the second case "tess" already stands for the target "Tess": it is matched without regard
  // to case, keeps its own spelling, and no second entry is made.
  for (const auto& c : cases) {
    auto docs = documents();
    docs.details->attendees = c.attendees;
    auto changed = PeopleChanges::merge(annPerson(), target, "Tess")(docs, moment);
    std::vector<std::pair<std::string, bool>> seen;
    for (const auto& a : changed.details->attendees) seen.emplace_back(a.name, a.deletedAt.has_value());
    EXPECT_EQ(seen, c.expected) << c.what;
  }

  auto changed = PeopleChanges::merge(annPerson(), target, " Tess\n")(documents(), moment);
  const auto& names = changed.transcript->names;
  // Three choices plus one new one for each of Ann's two voices. The old choices are withdrawn in
  // place and the new ones are added at the end, in the order of the voices they name.
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0].deletedAt, moment);
  EXPECT_EQ(names[1].deletedAt, moment);
  EXPECT_FALSE(names[2].deletedAt);
  for (int i : {3, 4}) {
    EXPECT_EQ(names[i].name, "Tess");
    EXPECT_EQ(names[i].personID, target);
    EXPECT_EQ(names[i].createdAt, moment);
    EXPECT_FALSE(names[i].deletedAt);
  }
  EXPECT_EQ(names[3].voiceID, v1);
  EXPECT_EQ(names[4].voiceID, v2);
  EXPECT_EQ(changed.transcript->updatedAt, moment);

  // A blank target name only withdraws.
  changed = PeopleChanges::merge(annPerson(), target, "  ")(documents(), moment);
  // Still three entries: the voices lose Ann's name and get no nameless choice instead.
  EXPECT_EQ(changed.transcript->names.size(), 3u);
}

TEST(PeopleChangeTest, AMergeOfSameNamedPeopleTakesOnlyTheSourcesLinkedAttendees) {
  auto docs = documents();
  docs.details->attendees = {attendee(30, "Ann"), attendee(31, "Ann")};
  auto sources = annPerson();
  // Source and target share the key "ann", so the name cannot tell whose entry is whose. The link
  // to 31 decides: 31 is withdrawn, and 30 stays as the target's entry.
  sources.attendeeIDs = {uuid(31)};
  auto changed = PeopleChanges::merge(sources, target, "Ann")(docs, moment);
  EXPECT_FALSE(changed.details->attendees[0].deletedAt);
  EXPECT_EQ(changed.details->attendees[1].deletedAt, moment);
}

}  // namespace
}  // namespace tallowmere::testing

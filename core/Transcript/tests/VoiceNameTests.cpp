/*
 * Checks what chooseVoiceName does to a list of name entries when a choice is made for one voice.
 * Each case starts from the same three-entry history, applies one choice and verifies that the
 * voice's live entry is withdrawn, the other entries are untouched, and a new entry is appended
 * only if the choice carries something to record.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Transcript/VoiceName.hpp"

namespace tallowmere {
namespace {

using marlowgate::Timestamp;

// The three moments differ and run in order, so an entry stamped with the wrong one is noticed.
// Each text must parse, because the optional is dereferenced during static initialisation.
const Timestamp earlier = *Timestamp::fromText("2026-03-07T09:05:00.000+01:00");
const Timestamp withdrawnBefore = *Timestamp::fromText("2026-03-07T09:06:00.000+01:00");
const Timestamp now = *Timestamp::fromText("2026-03-07T10:00:00.000+01:00");
const base::UUID voice = *base::UUID::fromText("AAAAAAAA-0000-4000-8000-000000000001");
const base::UUID otherVoice = *base::UUID::fromText("AAAAAAAA-0000-4000-8000-000000000002");
const base::UUID person = *base::UUID::fromText("BBBBBBBB-0000-4000-8000-000000000001");

// A withdrawn entry has `updatedAt` equal to `deletedAt`, the same pairing the test expects after
// a withdrawal.
VoiceName entry(const base::UUID& voiceID, std::string name, std::optional<Timestamp> deletedAt = std::nullopt) {
  return {.id = base::UUID::random(),
          .createdAt = earlier,
          .updatedAt = deletedAt.value_or(earlier),
          .deletedAt = deletedAt,
          .voiceID = voiceID,
          .name = std::move(name)};
}

// A list with a withdrawn and a live entry of the voice, and a live one of another voice.
std::vector<VoiceName> history() {
  // The test refers to these entries by position: 0 is already withdrawn, 1 is the live one to be
  // withdrawn, 2 belongs to the other voice.
  return {entry(voice, "Bo", withdrawnBefore), entry(voice, "Ann"), entry(otherVoice, "Cy")};
}

TEST(VoiceName, AChoiceWithdrawsTheVoicesLiveEntryAndAppendsItsOwn) {
  struct Appended {
    std::string name;
    bool notParticipant;
    std::optional<base::UUID> personID;
  };
  struct Case {
    const char* what;
    VoiceChoice choice;
    std::optional<Appended> appended;
  };
  // A blank name acts like no choice: the live entry is withdrawn and nothing replaces it, so the
  // list stays at three entries instead of growing to four.
  const std::vector<Case> cases = {
      {"a name, trimmed, with its person", VoiceChoice::name("  Dee \n"), Appended{"Dee", false, person}},
      {"not a participant, with no person", VoiceChoice::notParticipant(), Appended{"", true, std::nullopt}},
      {"a blank name", VoiceChoice::name(" \t "), std::nullopt},
      {"no choice", VoiceChoice::none(), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto before = history();
    auto names = before;
    // `person` is passed in every case, yet an entry for a non-participant must come out without a
    // person id.
    chooseVoiceName(names, c.choice, voice, person, now);

    ASSERT_EQ(names.size(), before.size() + (c.appended ? 1 : 0)) << c.what;
    EXPECT_EQ(names[0], before[0]) << c.what << ": an entry withdrawn before keeps its moments";
    EXPECT_EQ(names[1].deletedAt, now) << c.what;
    EXPECT_EQ(names[1].updatedAt, now) << c.what;
    EXPECT_EQ(names[1].name, "Ann") << c.what;
    EXPECT_EQ(names[2], before[2]) << c.what << ": another voice's entry stays live";
    // With nothing appended, names.back() would be the other voice's entry.
    if (!c.appended) continue;
    const VoiceName& added = names.back();
    EXPECT_TRUE(added.isLive()) << c.what;
    EXPECT_EQ(added.createdAt, now) << c.what;
    EXPECT_EQ(added.updatedAt, now) << c.what;
    EXPECT_EQ(added.voiceID, voice) << c.what;
    EXPECT_EQ(added.name, c.appended->name) << c.what;
    EXPECT_EQ(added.notParticipant, c.appended->notParticipant) << c.what;
    EXPECT_EQ(added.personID, c.appended->personID) << c.what;
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NE(added.id, names[i].id) << c.what;
  }
}

}  // namespace
}  // namespace tallowmere

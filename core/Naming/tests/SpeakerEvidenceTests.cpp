#include <gtest/gtest.h>

#include "core/Naming/NamingContext.hpp"
#include "core/Naming/SpeakerEvidence.hpp"

namespace tallowmere {
namespace {

base::UUID evidenceVoice(int n) { return base::UUID::nameBased(base::UUID{}, "voice " + std::to_string(n)); }

// A record of five voices, voice 1 the person's own, with turns by the voices listed, in order.
NamingContext evidenceRecord(const std::vector<int>& speakers) {
  NamingContext context;
  for (int n = 1; n <= 5; ++n) {
    Transcript::Voice voice;
    voice.id = evidenceVoice(n);
    voice.number = n;
    voice.isUser = n == 1;
    context.transcript.voices.push_back(voice);
  }
  double at = 0;
  for (const int speaker : speakers) {
    context.transcript.turns.push_back({evidenceVoice(speaker), Seconds(at), Seconds(at + 1), "words"});
    at += 2;
  }
  return context;
}

// The voices a turn of voice 3 can be moved to, by number: the person's own first, then the
// unnamed voices by number. A voice that never speaks is not offered, however late the turn of
// another voice comes.
TEST(SpeakerEvidenceTest, OnlyVoicesThatSpeakAreOfferedForAMoveWhereverTheirFirstTurnIs) {
  struct Case {
    const char* name;
    std::vector<int> speakers;
    std::vector<int> offered;
  };
  std::vector<int> longMeeting;
  for (int n = 0; n < 2'000; ++n) longMeeting.push_back(n % 2 == 0 ? 1 : 3);
  std::vector<int> lateVoice = longMeeting;
  lateVoice.push_back(5);
  const Case cases[] = {
      {"every voice speaks early", {1, 2, 3, 4, 5, 1, 2}, {1, 2, 4, 5}},
      {"three voices never speak", longMeeting, {1}},
      {"a voice heard only in the last turn", lateVoice, {1, 5}},
      {"a turn of a voice the record does not list", {3, 9, 2}, {2}},
      {"no turns at all", {}, {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto context = evidenceRecord(row.speakers);
    std::vector<int> offered;
    for (const auto& person : SpeakerEvidenceOf::people(&context, evidenceVoice(3), "Sam", ""))
      for (const auto& voice : context.transcript.voices)
        if (person.voiceID == voice.id) offered.push_back(int(voice.number));
    EXPECT_EQ(offered, row.offered);
  }
}

}  // namespace
}  // namespace tallowmere

/*
 * Checks how ReferenceJoining decides, for each label of a part, between an existing voice and a
 * new one. Every case passes a track source, labels and references together with the same three
 * voices, and compares the whole map of decisions, so a surplus or missing label fails as well.
 */
#include <gtest/gtest.h>

#include "core/Transcript/VoiceJoining.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;
using Decisions = std::map<std::string, VoiceDecision>;

TEST(ReferenceJoining, ALabelIsTheVoiceOfTheFirstReferenceOfItsTrackThatCarriesIt) {
  // The labels these voices already carry play no part in the decision: with no references, "A"
  // becomes a new voice although `mic1` has a member labelled A. Only a reference's name can link
  // a label to a voice.
  const auto mic1 = voice(RecordingSource::microphone, {{0, "A"}});
  const auto mic2 = voice(RecordingSource::microphone, {{0, "B"}});
  const auto call = voice(RecordingSource::system, {{0, "A"}});
  const auto removed = base::UUID::random();  // e.g. an echo voice dropped on finishing
  const auto existing = VoiceDecision::existing;
  const auto fresh = VoiceDecision::makeNew();

  struct Case {
    const char* name;
    RecordingSource source;
    std::vector<std::string> labels;
    std::vector<Result::Reference> references;
    Decisions decisions;
  };
  // The first reference with the part's source and the label's name settles the matter. If its
  // voice is gone or belongs to another track, the label gets a new voice and later references are
  // not tried: with `removed` before `mic2`, "voice-1" is new. References of other tracks are
  // passed over, so they cannot block a later match.
  const Case cases[] = {
      {"no references", RecordingSource::microphone, {"A", "B"}, {}, {{"A", fresh}, {"B", fresh}}},
      {"a label naming a reference",
       RecordingSource::microphone,
       {"voice-1", "A"},
       {{RecordingSource::microphone, mic1.id, "voice-1"}},
       {{"voice-1", existing(mic1.id)}, {"A", fresh}}},
      {"the reference's voice was removed",
       RecordingSource::microphone,
       {"voice-1"},
       {{RecordingSource::microphone, removed, "voice-1"}},
       {{"voice-1", fresh}}},
      {"only the first of two references with one name decides",
       RecordingSource::microphone,
       {"voice-1"},
       {{RecordingSource::microphone, removed, "voice-1"}, {RecordingSource::microphone, mic2.id, "voice-1"}},
       {{"voice-1", fresh}}},
      {"a label listed twice",
       RecordingSource::microphone,
       {"voice-2", "voice-2"},
       {{RecordingSource::microphone, mic2.id, "voice-2"}},
       {{"voice-2", existing(mic2.id)}}},
      {"no labels", RecordingSource::microphone, {}, {{RecordingSource::microphone, mic1.id, "voice-1"}}, {}},
      // A system part never joins a microphone voice: the joined words would be claimed by no voice.
      {"a reference of another track",
       RecordingSource::system,
       {"voice-1"},
       {{RecordingSource::microphone, mic1.id, "voice-1"}},
       {{"voice-1", fresh}}},
      {"the reference of this track wins over an earlier one of another",
       RecordingSource::system,
       {"voice-1"},
       {{RecordingSource::microphone, mic1.id, "voice-1"}, {RecordingSource::system, call.id, "voice-1"}},
       {{"voice-1", existing(call.id)}}},
      {"a reference of this track pointing at a voice of another",
       RecordingSource::system,
       {"voice-1"},
       {{RecordingSource::system, mic1.id, "voice-1"}},
       {{"voice-1", fresh}}},
  };
  const ReferenceJoining joining;
  for (const auto& c : cases) {
    // `removed` is not among the voices passed here, which is what makes a reference to it point
    // nowhere.
    EXPECT_EQ(joining.join(c.source, 3, c.labels, c.references, {mic1, mic2, call}), c.decisions) << c.name;
  }
}

}  // namespace
}  // namespace tallowmere

#pragma once

#include <array>
#include <string>

#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

// A meeting as people hold them: 45 minutes, four speakers (the person, one name in Arabic script,
// one in Chinese, one very long), a title of 120 characters with two emoji, a pause and a silence.
namespace tallowmere::fixtures {

inline const std::string arabicName = "محمد الأحمد";
inline const std::string chineseName = "王芳";
inline const std::string longName = "Maximiliane Alexandra von Hohenberg-Wittelsbach zu Falkenstein";
inline const std::string meetingTitle =
    "Quarterly roadmap review 🚀 with platform, design and support: release train, hiring plan and the 2027 budget "
    "🎉 next step";

inline TranscriptInput meeting() {
  static const std::array<const char*, 10> sentences = {
      "Thanks everyone for joining, let's start with the release train and where we stand on the beta.",
      "The beta went out on Monday. We had forty sign-ups on the first day, more than we planned for.",
      "Support saw two crashes on older laptops; both are fixed in the build that went out yesterday.",
      "Design wants one more week for the onboarding screens before we freeze them.",
      "Can we keep the freeze date and ship the onboarding changes in the first update instead?",
      "That works for me, as long as the help pages are updated on the same day.",
      "On hiring: we have two candidates in the final round, and one offer out for the support role.",
      "For the budget, the proposal is to move part of the travel money to the user research study.",
      "I agree. Let's write it down and send the summary to the whole team by Friday.",
      "One more thing: the partner demo moved to Thursday at ten, in the big room.",
  };
  // Who speaks each turn: the conversation moves around, sometimes the same person goes on.
  static const std::array<int, 12> speakers = {1, 2, 3, 2, 4, 1, 1, 3, 4, 2, 4, 3};
  std::vector<Transcript::Turn> turns;
  double at = 4;
  for (int i = 0; at < 45 * 60 - 40; ++i) {
    const double spoken = 9 + (i * 7) % 23;
    turns.push_back(turn(speakers[std::size_t(i) % speakers.size()], at, at + spoken,
                         sentences[std::size_t(i * 3) % sentences.size()]));
    at += spoken + 2 + (i % 5);
    if (i == 37) at += 45;  // a silence while someone shares a screen
  }
  TranscriptInput in = input(std::move(turns), 45 * 60 + 12);
  in.voices = {voiceRecord(1, true), voiceRecord(2), voiceRecord(3), voiceRecord(4)};
  in.userName = "Sam Porter";
  in.names = {{voice(2), arabicName}, {voice(3), chineseName}, {voice(4), longName}};
  in.attendees = {"Sam Porter", arabicName, chineseName, longName};
  in.title = meetingTitle;
  in.cuts = {cut(20 * 60, 95)};
  return in;
}

}  // namespace tallowmere::fixtures

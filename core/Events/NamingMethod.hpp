#pragma once

namespace tallowmere::usage {

// How a speaker got a name, as the naming usage events tell it.
enum class NamingMethod {
  typed,
  chosenFromRecord,
  chosenFromLibrary,
  proposal,
  merged,
  notParticipant,
  speakersView,
  confirmedSuggestion,
  voiceLine
};

}  // namespace tallowmere::usage

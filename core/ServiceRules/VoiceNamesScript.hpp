#pragma once

#include <string_view>

namespace tallowmere {

// The pages' rule for naming a transcript's voices as the program does, put into the share page's
// and the web page's scripts: `speakerNamer(transcript, ownName)` answers a function from a voice's
// id to its name. The voice of the transcript's owner is `ownName` (the sharer's name on the share
// page; none on the owner's own web page, which says "Me"), another its last live name, one marked
// as not taking part "Not a participant", else "Speaker <n>" by the voice's own number. Ids are
// compared whatever their case.
inline constexpr std::string_view voiceNamesScript = R"JS(
  const idKey = (id) => String(id).toLowerCase();
  const speakerNamer = (transcript, ownName) => {
    const own = new Set();
    const numbers = new Map();
    for (const voice of transcript.voices || []) {
      numbers.set(idKey(voice.id), Number.isSafeInteger(voice.number) ? voice.number : 0);
      if (voice.isUser === true) own.add(idKey(voice.id));
    }
    const names = new Map();
    const notParticipants = new Set();
    for (const entry of transcript.names || []) {
      if (entry.deletedAt) continue;
      const voice = idKey(entry.voiceID);
      if (entry.notParticipant === true) notParticipants.add(voice);
      else if (typeof entry.name === 'string' && entry.name && !own.has(voice)) names.set(voice, entry.name);
    }
    return (voiceID) => {
      const voice = idKey(voiceID);
      if (own.has(voice)) return ownName || 'Me';
      if (names.has(voice)) return names.get(voice);
      if (notParticipants.has(voice)) return 'Not a participant';
      return 'Speaker ' + (numbers.get(voice) || 0);
    };
  };
)JS";

}  // namespace tallowmere

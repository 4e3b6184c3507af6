#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

// The one line of words the player bar shows beside its controls, and the sentences it is made of.
namespace tallowmere::app::PlayerMessage {

struct Message {
  enum class Kind {
    fetching,      // a play waits for the audio being fetched; a download bar stands beside it
    fetchStopped,  // the fetch a play waited for stopped short; Try Again stands beside it
    stillOnMaker,  // the audio has not left the computer that recorded it
    showing,       // a speaker is selected; offers to show everyone again
    speaking,      // who speaks under the playhead while the record plays
  };
  Kind kind;
  std::string words;
  // How much of the audio is here, 0 to 1, while fetching.
  double fetched = 0;
  bool operator==(const Message&) const = default;
};

// The first that applies: a play waiting for audio being fetched, that fetch stopped short, the
// audio still on the computer that recorded it, the selected speaker, who speaks while playing; none otherwise.
std::optional<Message> of(LibraryModel& library, const L10n::Strings& strings);

// The words that name the speaker of `voice` (set-aside voices share one sentence); none when no
// voice is given or no speaker line holds it.
std::optional<std::string> selectionLine(LibraryModel& library, const L10n::Strings& strings,
                                         const std::optional<base::UUID>& voice);

// The shown label of the speaker of the turn under the playhead; none before the first turn, over
// a pause, silence or other line that is not a turn, or when no lines are shown.
std::optional<std::string> speaking(const LibraryModel& library);

// The record's audio is still only on the computer that recorded it.
bool stillOnMaker(LibraryModel& library);
// Playback failed although the record's audio is on this computer (made here or fetched): the
// bar says so and offers no play. A failure with the audio elsewhere is not this computer's.
bool failedHere(LibraryModel& library);

}  // namespace tallowmere::app::PlayerMessage

#pragma once

#include <optional>
#include <string>

#include "core/Library/LibraryRowState.hpp"
#include "core/Library/LibraryUndoAction.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere::app::LibraryWords {

// The words of a recording that stopped at its maximum length: whole hours when the maximum is
// (within a second) a whole number of hours, else the maximum as a length.
std::string stoppedAt(const L10n::Strings& strings, double seconds);

// The state line of a record, or none for a record with nothing to say. `missingSeconds` is the
// part of a failed record's recording its transcript lacks; above 0 the line says it after why
// the transcription failed.
std::optional<std::string> state(const L10n::Strings& strings, const LibraryRowState& state, double missingSeconds);

// What the person can do about the state, under its line: for a transcription that failed on the
// computer that holds the recording, why it failed and where to try again; none for the others.
std::optional<std::string> stateDetail(const L10n::Strings& strings, const LibraryRowState& state);

// The name of an undo step, as the Edit menu shows it after "Undo" and "Redo".
std::string undoAction(const L10n::Strings& strings, LibraryUndoAction action);

// The shown name of a speaker: the person's own name trimmed (or "me" words when it is blank), a
// named speaker's name exactly as stored, a numbered unnamed speaker, or the not-a-participant words.
std::string label(const L10n::Strings& strings, const SpeakerLabel& label);

// How far a voice is named, in words: nothing for a confirmed name, that it has none yet, or where
// its guessed name came from (the mark's moment, or two marks that disagree).
std::string voiceState(const L10n::Strings& strings, const VoiceState& state);

// A speaker as a screen reader hears it: the shown name, and for a voice not yet confirmed that it
// has no name yet or that the name is a guess, and whence.
std::string spokenSpeaker(const L10n::Strings& strings, const std::string& shown, const VoiceState& state);

}  // namespace tallowmere::app::LibraryWords

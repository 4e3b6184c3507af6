#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/UUID.hpp"
#include "core/Library/MergeProgress.hpp"
#include "core/Library/OpenRecord.hpp"
#include "core/Naming/RecordPerson.hpp"
#include "core/Naming/SpeakerLines.hpp"
#include "core/Naming/VoiceStates.hpp"
#include "packages/formats/Timestamp.hpp"

// What the facts pane tells of the open record, decided here so the pane only draws it.
namespace tallowmere::RecordFacts {

// What fills the facts pane under its tab strip on the records screen.
struct Content {
  // A merge under way whose record is the only selection: joined of total.
  struct Merging {
    std::int64_t joined = 0;
    std::int64_t total = 0;
    bool operator==(const Merging&) const = default;
  };
  struct Several {
    std::int64_t count = 0;
    bool operator==(const Several&) const = default;
  };
  struct NoRecord {
    bool operator==(const NoRecord&) const = default;
  };
  // The chosen tab's content for the open record.
  struct Record {
    bool operator==(const Record&) const = default;
  };
  std::variant<Merging, Several, NoRecord, Record> value = NoRecord{};
  bool operator==(const Content&) const = default;
};
Content content(const std::optional<MergeProgress>& merging, std::int64_t selected, bool hasOpen);

// The voices fact: voices still to name and names to keep, or (both 0) every voice named.
struct Voices {
  NamingCounts counts;
  bool needsYou() const { return counts.toName + counts.toKeep > 0; }
  bool operator==(const Voices&) const = default;
};
// Only a record with transcript lines has voices to name; a failed one tells its failure instead.
std::optional<Voices> voices(const OpenRecord& open, const NamingCounts& counts);

// Whether the how-it-was-recorded section shows at all.
bool hasRecordingBlocks(const OpenRecord& open, bool audioHasPlace);

// The what-has-happened group stands while any of its main rows has something to say; asks
// waiting for an answer and the kept-back line alone do not keep it.
struct WhatHasHappened {
  bool copyLine = false;
  bool exportAvailable = false;
  bool webRow = false;
  bool shareFacts = false;
  bool everyMeetingOffer = false;
  bool shown() const { return copyLine || exportAvailable || webRow || shareFacts || everyMeetingOffer; }
};

// When the recording ended, in the clock of the place where it was made.
marlowgate::Timestamp finishMoment(const marlowgate::Timestamp& start, double length);

// The record's people who are on its attendee list but did not speak, in the model's order; a
// person whose name is a speaker's name, letter case aside, is not listed twice.
std::vector<RecordPerson> silentAttendees(const std::vector<SpeakerLine>& lines,
                                          const std::vector<RecordPerson>& people);

// ---- the speakers list's keys
// The voice an arrow selects: one line on from the selected voice's line, held at either end;
// the first line when nothing (or a voice no line holds) is selected. None (the key goes on)
// while a name is being edited or there are no lines.
std::optional<base::UUID> step(const std::vector<SpeakerLine>& lines, const std::optional<base::UUID>& selected,
                               bool editing, int by);
// Whether Return (or a typed letter) opens naming on the selected voice: something is selected,
// nothing is being edited, and the voice is neither the person's own nor set as not taking part.
bool opensNaming(const std::vector<SpeakerLine>& lines, const std::optional<base::UUID>& selected, bool editing,
                 bool isUserVoice);

// The colour of a speaker row: dimmed while another speaker is chosen, else the colour slot of
// its first voice that has one, else the colour of unnamed speakers.
struct RowColour {
  struct Dim {
    bool operator==(const Dim&) const = default;
  };
  struct Slot {
    std::int64_t index = 0;  // into the speaker colours
    bool operator==(const Slot&) const = default;
  };
  struct Unnamed {
    bool operator==(const Unnamed&) const = default;
  };
  std::variant<Dim, Slot, Unnamed> value = Unnamed{};
  bool operator==(const RowColour&) const = default;
};
RowColour rowColour(const SpeakerLine& line, bool anySelected, bool isSelectedSpeaker,
                    const std::map<base::UUID, std::int64_t>& places, std::int64_t colours);
// The share of the longest speaking time a row's bar fills, 0 to 1.
double barShare(double seconds, double longest);

}  // namespace tallowmere::RecordFacts

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/Configuration/KillSwitch.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Library/LibraryPart.hpp"
#include "core/Library/LibraryRowState.hpp"
#include "core/Library/OpenRecord.hpp"
#include "core/Library/OpenSource.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere {

class LibraryModel;

// The open record's transcript as the window shows it: its lines and speaker lanes, the turn
// pinned at the top, the player that follows it, and the turns selected in it. Reached through
// `LibraryModel::lines()`; main thread only.
class LibraryLines : public LibraryPart {
 public:
  // The turn pinned at the top of the scrolled transcript.
  struct PinnedRun {
    std::int64_t index = 0;  // among the display lines
    DisplayLine::Turn turn;
    double push = 0;  // 0, or negative while the next run's head pushes the label up
    bool operator==(const PinnedRun&) const = default;
  };
  // A request to scroll the transcript to a line; a new generation repeats it for the same line.
  struct JumpRequest {
    std::int64_t line = 0;
    std::int64_t generation = 0;
    bool operator==(const JumpRequest&) const = default;
  };
  struct LaneSpansKept {
    std::optional<base::UUID> record;
    std::int64_t version = 0;
    std::map<base::UUID, std::vector<SecondsRange>> spans;
  };
  struct LinesAndSpeakers {
    std::vector<DisplayLine> lines;
    std::set<std::string> speakers;  // lower-cased cleaned names; "" for the person's own voice
  };

  LibraryLines(LibraryModel& model, LibraryPartHost& host);

  // ---- lines and lanes (LibraryLines.cpp)
  LinesAndSpeakers linesAndSpeakers(const RecordingDetails& details, const Transcript& transcript) const;
  static std::optional<OpenRecord::Body> body(const LibraryRowState& state,
                                              const std::optional<std::vector<DisplayLine>>& lines);
  // Stretches in which the computer's own audio was not recorded.
  static std::vector<SecondsRange> systemOff(const RecordingDetails& details);
  static std::vector<MicrophoneStretch> microphoneStretches(const RecordingDetails& details);
  // The open record's lines as they stand; valid until the open record changes.
  const std::vector<DisplayLine>& shownLines() const;
  const std::map<base::UUID, std::vector<SecondsRange>>& laneSpans();
  void setLanesExpanded(bool expanded);
  void setPinnedRun(const std::optional<PinnedRun>& run);
  void setEditingInPinned(bool editing);
  std::optional<KillSwitch> namesKillSwitch() const;
  std::optional<KillSwitch> engineKillSwitch() const;

  // ---- following playback (LibraryLinesPlayback.cpp)
  bool showsPlayer() const;
  // Keeps the player on the record the view offers a player for, with each record's place kept.
  void syncPlayer();
  void togglePlayback();
  // Moves the playhead there and follows it again.
  void clickTurn(double at);
  void playFrom(double at);
  // The person scrolled the transcript by hand.
  void userScrolled();
  // The index of the turn line at the playhead.
  std::optional<std::int64_t> currentTurn() const;
  double previousTurnStart(double before) const;
  double nextTurnStart(double after) const;

  // ---- turn selection (LibraryLinesTurns.cpp)
  // The index of every turn line of the open record, in line order.
  std::vector<std::int64_t> turnIDs() const;
  std::vector<DisplayLine::Turn> selectedTurnLines() const;
  std::set<base::UUID> selectedVoices() const;
  void selectTurn(std::int64_t index, bool extending, bool toggling);
  void selectAllTurns();
  // `by` +1 for the next turn, -1 for the one before.
  void moveSelection(std::int64_t by, bool extending);
  void clearTurnSelection();
  // Prunes the selection after the open record's lines were rebuilt.
  void keepTurnSelection();
  void recordTurnsCopied(CopyScope scope);

  // ---- fields
  std::map<base::UUID, double> playheads;  // the last playback place of each record played
  base::Observed<bool> following;
  // Fills in each turn's voice state from the naming of the open record (`VoiceStates`).
  std::function<std::vector<DisplayLine>(std::vector<DisplayLine>)> withStates;
  base::Observed<std::optional<JumpRequest>> jumpRequest;
  base::Observed<std::optional<PinnedRun>> pinnedRun;
  base::Observed<bool> editingInPinned;
  base::Observed<std::int64_t> linesVersion;
  base::Observed<std::set<std::int64_t>> selectedTurns;
  base::Observed<std::optional<std::int64_t>> selectionAnchor;
  std::optional<std::int64_t> selectionEnd;
  std::optional<base::UUID> selectionResult;
  base::Observed<bool> lanesExpanded;
  std::optional<LaneSpansKept> laneSpansKept;

 private:
  void followAnchor();
  // The transcription result the named transcript of the open record was made from.
  std::optional<base::UUID> shownResult() const;
};

}  // namespace tallowmere

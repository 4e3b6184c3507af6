#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <variant>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Configuration/KillSwitch.hpp"
#include "core/Meeting/ScreenshotNames.hpp"

namespace tallowmere {

class MeetingModel;
class MeetingPartHost;

// The participant-list drop area, the meeting model's part for it (`meeting.participantList()`): a
// screenshot of a call's participant list, dropped or pasted, is kept with the recording and read
// in the background; the names it finds become attendees, tagged as new until the next action, and
// its undo takes them and the picture back. Main thread, like the model; a read that was superseded
// or outlived its recording is dropped.
class MeetingParticipantList {
  // What tests read of it (core/Meeting/tests/MeetingModelProbe.hpp).
  friend class MeetingModelProbe;

 public:
  struct Added {
    int count = 0;
    bool operator==(const Added&) const = default;
  };
  struct Rest {
    bool operator==(const Rest&) const = default;
  };
  struct DragOver {
    bool operator==(const DragOver&) const = default;
  };
  struct Reading {
    bool operator==(const Reading&) const = default;
  };
  struct NothingNew {
    bool operator==(const NothingNew&) const = default;
  };
  struct ReadFailed {
    bool operator==(const ReadFailed&) const = default;
  };
  using ScreenshotState = std::variant<Added, Rest, DragOver, Reading, NothingNew, ReadFailed>;

  MeetingParticipantList(MeetingModel& model, MeetingPartHost& host);
  MeetingParticipantList(const MeetingParticipantList&) = delete;
  MeetingParticipantList& operator=(const MeetingParticipantList&) = delete;

  const ScreenshotState& screenshot() const { return screenshot_; }
  // The picture could not be stored.
  bool screenshotNotKept() const { return screenshotNotKept_; }
  // Present while the drop area is switched off; its message stands in its place.
  std::optional<KillSwitch> screenshotKillSwitch() const;

  // Keeps a participant-list screenshot and reads names from it in the background.
  void readScreenshot(base::Bytes bytes);
  void dragIsOver(bool over);
  void undoScreenshot();

  // ---- what the meeting model tells it
  // Whether the last read added the attendee.
  bool isNew(const base::UUID& attendeeID) const { return newFromScreenshot_.contains(attendeeID); }
  void tagNew(std::set<base::UUID> added);
  // After every action of the panel: the tags and the outcome shown go, unless a read is under way.
  void settleAfterAction();
  // A read still under way is dropped when it comes back.
  void recordingEnded() { ++readGeneration_; }

 private:
  void keepScreenshot(base::ByteView bytes);
  void finishReading(const ScreenshotNames::Reading& reading);

  MeetingModel& model_;
  MeetingPartHost& host_;
  std::uint64_t readGeneration_ = 0;  // a read whose generation is no longer current is dropped
  std::set<base::UUID> newFromScreenshot_;
  ScreenshotState screenshot_ = Rest{};
  bool screenshotNotKept_ = false;
  std::optional<base::UUID> keptScreenshot_;
};

}  // namespace tallowmere

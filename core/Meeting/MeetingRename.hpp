#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"

namespace tallowmere {

class MeetingModel;
class MeetingPartHost;

// The rename field of an attendee row, the meeting model's part for it (`meeting.rename()`): the
// row being renamed, the typed name, and keeping it (refused while another attendee or the person
// has that name) or leaving it. Main thread, like the model.
class MeetingRename {
 public:
  enum class RenameOutcome { renamed, unchanged, duplicate };

  MeetingRename(MeetingModel& model, MeetingPartHost& host);
  MeetingRename(const MeetingRename&) = delete;
  MeetingRename& operator=(const MeetingRename&) = delete;

  const std::optional<base::UUID>& renaming() const { return renaming_; }
  const std::string& renameText() const { return renameText_; }
  void setRenameText(std::string text);  // also clears `renameIsDuplicate`
  bool renameIsDuplicate() const { return renameIsDuplicate_; }

  void beginRename(const base::UUID& attendeeID);
  RenameOutcome keepRename();
  void cancelRename();
  void keepRenameBeforeLeaving();

  // ---- what the meeting model tells it
  // The attendee left the meeting: a rename of it closes.
  void attendeeRemoved(const base::UUID& attendeeID);

 private:
  void closeRename();

  MeetingModel& model_;
  MeetingPartHost& host_;
  std::optional<base::UUID> renaming_;
  std::string renameText_;
  bool renameIsDuplicate_ = false;
};

}  // namespace tallowmere

#pragma once

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>

#include "app/Sharing/EveryMeetingAnswer.hpp"
#include "app/Sharing/EveryMeetingAskSheet.hpp"
#include "app/Sharing/RenamedAwaySheet.hpp"
#include "app/Sharing/ShareAskSheet.hpp"
#include "app/Sharing/ShareFactRow.hpp"
#include "app/Sharing/ShareSheet.hpp"
#include "app/Sharing/ShareSheetSentence.hpp"
#include "app/Sharing/StopSharingSheet.hpp"
#include "core/Library/ShareChoice.hpp"

namespace tallowmere::app {

// The parts of the sharing sheets and rows that tests press and read and the program never asks
// for. Each view names its parts class its friend, so that its public face is what the program uses.

class ShareSheetParts {
 public:
  explicit ShareSheetParts(const ShareSheet& sheet) : sheet_(sheet) {}
  // Chooses the scope as a click on its radio button would.
  void chooseScope(ShareChoice scope) const {
    (scope == ShareChoice::justThis ? sheet_.justThis_ : sheet_.everyMeeting_)->setChecked(true);
  }
  QListView& matchesList() const { return *sheet_.list_; }
  QWidget& matchesBlock() const { return *sheet_.matchesBlock_; }
  QLabel& leavesLine() const { return *sheet_.leaves_; }
  ShareSheetSentence& alreadyLine() const { return *sheet_.already_; }
  QWidget& scopeChoice() const { return *sheet_.scopeBlock_; }
  QRadioButton& justThisChoice() const { return *sheet_.justThis_; }
  ShareSheetSentence& linkLine() const { return *sheet_.link_; }
  // None while the sheet is online.
  QLabel* offlineLine() const { return sheet_.offline_; }
  QPushButton& sendButton() const { return *sheet_.send_; }

 private:
  const ShareSheet& sheet_;
};

class ShareAskSheetParts {
 public:
  explicit ShareAskSheetParts(const ShareAskSheet& sheet) : sheet_(sheet) {}
  QPushButton& notNowButton() const { return *sheet_.notNow_; }
  QPushButton& continueButton() const { return *sheet_.continue_; }

 private:
  const ShareAskSheet& sheet_;
};

class EveryMeetingAskSheetParts {
 public:
  explicit EveryMeetingAskSheetParts(const EveryMeetingAskSheet& sheet) : sheet_(sheet) {}
  QPushButton& askButton() const { return *sheet_.ask_; }

 private:
  const EveryMeetingAskSheet& sheet_;
};

class EveryMeetingAnswerParts {
 public:
  explicit EveryMeetingAnswerParts(const EveryMeetingAnswer& answer) : answer_(answer) {}
  // None where the answer offers no Not Now.
  QPushButton* notNowButton() const { return answer_.notNow_; }

 private:
  const EveryMeetingAnswer& answer_;
};

class RenamedAwaySheetParts {
 public:
  explicit RenamedAwaySheetParts(const RenamedAwaySheet& sheet) : sheet_(sheet) {}
  QPushButton& leaveButton() const { return *sheet_.leave_; }
  QPushButton& withdrawButton() const { return *sheet_.withdraw_; }
  QLabel& bodyLine() const { return *sheet_.body_; }

 private:
  const RenamedAwaySheet& sheet_;
};

class StopSharingSheetParts {
 public:
  explicit StopSharingSheetParts(const StopSharingSheet& sheet) : sheet_(sheet) {}
  QPushButton& confirmButton() const { return *sheet_.confirm_; }
  // None where the sheet has no records to keep or delete.
  QLabel* recordsLine() const { return sheet_.records_; }
  QRadioButton* keepChoice() const { return sheet_.keep_; }
  QRadioButton* deleteChoice() const { return sheet_.delete_; }

 private:
  const StopSharingSheet& sheet_;
};

class ShareFactRowParts {
 public:
  explicit ShareFactRowParts(const ShareFactRow& row) : row_(row) {}
  QLabel& stateLine() const { return *row_.state_; }
  // Each none where the row does not offer it.
  QLabel* failedLine() const { return row_.failed_; }
  QPushButton* withdrawLink() const { return row_.withdraw_; }
  QPushButton* stopLink() const { return row_.stop_; }

 private:
  const ShareFactRow& row_;
};

inline ShareSheetParts partsOf(const ShareSheet& sheet) { return ShareSheetParts(sheet); }
inline ShareAskSheetParts partsOf(const ShareAskSheet& sheet) { return ShareAskSheetParts(sheet); }
inline EveryMeetingAskSheetParts partsOf(const EveryMeetingAskSheet& sheet) { return EveryMeetingAskSheetParts(sheet); }
inline EveryMeetingAnswerParts partsOf(const EveryMeetingAnswer& answer) { return EveryMeetingAnswerParts(answer); }
inline RenamedAwaySheetParts partsOf(const RenamedAwaySheet& sheet) { return RenamedAwaySheetParts(sheet); }
inline StopSharingSheetParts partsOf(const StopSharingSheet& sheet) { return StopSharingSheetParts(sheet); }
inline ShareFactRowParts partsOf(const ShareFactRow& row) { return ShareFactRowParts(row); }

}  // namespace tallowmere::app

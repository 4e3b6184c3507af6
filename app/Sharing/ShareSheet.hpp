#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sharing/ShareRecipient.hpp"
#include "app/Sharing/SharingSheet.hpp"

class QLineEdit;
class QListView;
class QRadioButton;

namespace tallowmere::L10n {
class Strings;
struct FormatKey;
}  // namespace tallowmere::L10n

namespace tallowmere::app {

class ShareMatchesModel;
class ShareSheetSentence;

// With whom the open record is shared, and how far: one of the record's people, picked from a
// list that narrows as letters are typed, or a name typed whole; this record alone or every
// meeting with them. Share (Return) hands the choice to the share flow and stays disabled while
// there is no recipient or a share is being made; a failure's words show under the choice until
// the next attempt. Cancel is Escape. Return in the field chooses the person when exactly one
// matches, and does nothing while several do.
class ShareSheet final : public SharingSheet {
 public:
  struct Shown {
    std::string title{};  // the open record's; empty when none is open
    std::vector<ShareCandidate> people{};
    std::int64_t pictures = 0;
    bool offline = false;  // read when the sheet was made; it does not follow later changes
  };
  struct Send {
    std::optional<ShareCandidate> chosen{};
    std::string typed{};
    ShareChoice scope = ShareChoice::everyMeeting;
  };
  struct Acts {
    // Whether every meeting is already shared with the person.
    std::function<bool(const base::UUID& personID)> everyMeetingOn{};
    // Whether the person is a partner of the account already (their key is pinned): every meeting
    // then starts at their agreement, with no link to open first.
    std::function<bool(const base::UUID& personID)> isPartner{};
    // Makes the share; answers none on success, else the words of the failure.
    std::function<void(const Send& send, std::function<void(std::optional<std::string> failure)> done)> send{};
    std::function<void()> cancel{};
  };

  ShareSheet(Shown shown, const L10n::Strings& strings, Appearance appearance, Acts acts, QWidget* parent);
  ~ShareSheet() override;

  // What the sheet shows now.
  const std::optional<ShareCandidate>& chosen() const { return chosen_; }
  std::optional<std::string> recipientName() const;
  ShareChoice scope() const { return scope_; }
  bool sending() const { return sending_; }
  bool alreadyOn() const;

  void choose(const ShareCandidate& person);
  void chooseScope(ShareChoice scope);

  QLineEdit& field() const { return *field_; }
  QPushButton& token() const { return *token_; }
  QListView& matchesList() const { return *list_; }
  QWidget& matchesBlock() const { return *matchesBlock_; }
  // The names listed under the field, in order.
  QStringList listed() const;
  QLabel& leavesLine() const { return *leaves_; }
  ShareSheetSentence& alreadyLine() const { return *already_; }
  QWidget& scopeChoice() const { return *scopeBlock_; }
  QRadioButton& justThisChoice() const { return *justThis_; }
  QRadioButton& everyMeetingChoice() const { return *everyMeeting_; }
  ShareSheetSentence& linkLine() const { return *link_; }
  QLabel& failureLine() const { return *failure_; }
  QLabel* offlineLine() const { return offline_; }
  QPushButton& sendButton() const { return *send_; }
  QPushButton& cancelButton() const { return *cancel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeRecipientRow();
  QWidget* makeMatches();
  QWidget* makeNameLines();
  ShareSheetSentence* sentence(const QFont& font, const PaletteColour& colour, const L10n::FormatKey& words,
                               const char* identifier = nullptr) const;
  void unchoose();
  // What the sheet shows for its recipient. Typed letters leave the sheet's shape (the listed
  // rows, the list's height, which blocks show) to `takeShape`, once for however many keys come
  // before it runs; every other change takes its shape at once.
  enum class Shape { now, withTheKeys };
  void refresh(Shape shape = Shape::now);
  void takeShape();
  void send();

  const L10n::Strings& strings_;
  Acts acts_;
  ShareRecipient recipient_;
  std::optional<ShareCandidate> chosen_;
  ShareChoice scope_ = ShareChoice::everyMeeting;
  bool sending_ = false;
  bool focusedOnce_ = false;
  std::optional<std::string> shownName_;
  int rowHeight_ = 0;
  // The shape the last refresh asked for, taken by `takeShape`; whether it is asked for already.
  struct Wanted {
    std::vector<int> matches;  // places in the record's people
    int rows = 0;              // the list's height in rows
    bool listShown = false;
    bool nameLinesShown = false;
  } wanted_;
  bool shapeAsked_ = false;

  QLineEdit* field_ = nullptr;
  QPushButton* token_ = nullptr;
  QWidget* matchesBlock_ = nullptr;
  QListView* list_ = nullptr;
  ShareMatchesModel* matches_ = nullptr;
  QLabel* leaves_ = nullptr;
  QWidget* nameLines_ = nullptr;
  ShareSheetSentence* already_ = nullptr;
  QWidget* scopeBlock_ = nullptr;
  QRadioButton* justThis_ = nullptr;
  QRadioButton* everyMeeting_ = nullptr;
  ShareSheetSentence* everyMeetingDetail_ = nullptr;
  ShareSheetSentence* everyMeetingStarts_ = nullptr;
  ShareSheetSentence* link_ = nullptr;
  QLabel* failure_ = nullptr;
  QLabel* offline_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* send_ = nullptr;
};

}  // namespace tallowmere::app

#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Settings/SettingsKit.hpp"
#include "app/Settings/SettingsPorts.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/AccountSheetFrame.hpp"
#include "base/ChangeNotifier.hpp"
#include "core/AccountModel/AccountOutcome.hpp"
#include "core/App/ServiceWords.hpp"
#include "core/Localization/Key.hpp"

class QLabel;
class QPushButton;

namespace tallowmere {
class AccountModel;
class AccountSheets;
class RecoveryKeyClipboard;
}  // namespace tallowmere

namespace tallowmere::app {
class BusyLine;
class PrimaryButton;
}  // namespace tallowmere::app

namespace tallowmere::app::settings {

class CodeBoxes;

// What every account sheet works with: the account, the router, and the words and look.
struct AccountSheetContext {
  AccountModel& account;
  AccountSheets& sheets;
  Look look;
  // Where a recovery key is copied (concealed, cleared after a minute) and saved.
  std::shared_ptr<RecoveryKeyClipboard> clipboard;
  std::shared_ptr<FileChooser> files;
};

// The common ground of the account sheets: the frame, the last outcome, the busy flag, and the
// rule that a result arriving after the sheet was closed or replaced changes nothing on screen (the
// model still takes it). A sheet draws itself from its state in `refresh`, which runs after every
// change of the state, of the account model and of the router.
class AccountSheet : public QWidget {
 public:
  explicit AccountSheet(AccountSheetContext context, QWidget* parent = nullptr);
  ~AccountSheet() override;

  // What Escape does: the sheet's Cancel, or nothing for a sheet without one.
  std::function<void()> escape() const { return escape_; }
  // The presenter calls this as the sheet's window ends: late answers find a retired sheet.
  void retire() { retired_ = true; }
  bool retired() const { return retired_; }

  bool busy() const { return busy_; }
  const std::optional<AccountOutcome>& outcome() const { return outcome_; }

 protected:
  AccountModel& account() { return context_.account; }
  // The words that speak of the service this run talks to.
  ServiceWords serviceWords() const;
  AccountSheets& sheets() { return context_.sheets; }
  const Look& look() const { return context_.look; }
  const AccountSheetContext& context() const { return context_; }
  Appearance appearance() const { return context_.look.appearance; }
  QString words(L10n::Key key) const { return context_.look.words(key); }

  // The outcome's sentence when the outcome is one of `cases`.
  std::optional<QString> sentenceFor(std::initializer_list<AccountOutcome::Case> cases) const;
  std::optional<QString> sentence() const;
  bool outcomeIs(AccountOutcome::Case what) const { return outcome_ && outcome_->what == what; }

  // Puts the sheet's content in a new frame (replacing any frame shown before).
  AccountSheetFrame& frame(const QString& heading, std::optional<QString> hint);
  AccountSheetFrame* currentFrame() const { return frame_; }

  // The sheet's Cancel: shows no route after `before` (when given); also what Escape does.
  QPushButton* cancelButton(std::function<void()> before = {});
  void setEscape(std::function<void()> escape) { escape_ = std::move(escape); }
  PrimaryButton* primaryButton(L10n::Key words, std::function<void()> action,
                               const char* identifier = "account.sheet.continue");
  BusyLine* busyLine();
  // A field of the sheet, in its look; a refreshing one redraws the sheet on every edit.
  AccountField* accountField(L10n::Key label, const char* identifier, AccountField::Options options = {});
  AccountField* refreshingField(L10n::Key label, const char* identifier, AccountField::Options options = {});
  // The line that shows the refusal of the last attempt.
  AccountRefusal* refusalLine();
  // A sentence that explains the step: smaller than the fields, in the secondary colour, wrapping.
  QLabel* detailLine(L10n::Key words) const;
  // The six boxes of a code the service sent by e-mail, kept in `code`; a new code takes back the
  // refusal of the old one.
  CodeBoxes* emailCodeBoxes(std::string& code);
  // The address the service sent its code to: the one the model holds, else the one typed.
  std::string codeAddress();
  // Sets the frame's hint to `format` filled with that address.
  void hintCodeAddress(L10n::FormatKey format);
  // Shows the busy words while busy, nothing otherwise.
  void showBusy(BusyLine* line, L10n::Key words) const;

  // Runs `operation`, with the sheet busy until its answer. The answer reaches `then` only while the
  // sheet is still the open one.
  void run(const std::function<void(std::function<void(AccountOutcome)>)>& operation,
           std::function<void(AccountOutcome)> then);
  // An answer of another type, under the same rule.
  template <typename T>
  std::function<void(T)> whileOpen(std::function<void(T)> then) {
    return [self = QPointer<AccountSheet>(this), then = std::move(then)](T value) {
      if (self && !self->retired()) then(std::move(value));
    };
  }

  void setOutcome(std::optional<AccountOutcome> outcome);
  // What most sheets do with an answer: done closes the sheet, anything else is shown on it.
  void closeWhenDone(const AccountOutcome& outcome);
  void setBusy(bool busy);
  void closeSheet();

  virtual void refresh() = 0;

 private:
  AccountSheetContext context_;
  AccountSheetFrame* frame_ = nullptr;
  std::optional<AccountOutcome> outcome_;
  bool busy_ = false;
  bool retired_ = false;
  std::function<void()> escape_;
  base::Observation accountChanges_;
  base::Observation routerChanges_;
};

}  // namespace tallowmere::app::settings

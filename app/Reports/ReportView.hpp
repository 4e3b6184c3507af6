#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "app/Reports/ReportActions.hpp"
#include "app/Reports/ReportKit.hpp"
#include "app/Reports/ReportPlayer.hpp"
#include "base/ChangeNotifier.hpp"
#include "core/App/ServiceWords.hpp"
#include "core/Reports/ReportSender.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace tallowmere {
class AccountModel;
class ReportDraftModel;
}  // namespace tallowmere

namespace tallowmere::app::reports {

class FieldTextMirror;
class ReportPictures;
class ReportVoiceNote;

// The problem-report form, 520 points wide: the sentence with its link to the privacy policy,
// the signed-out line, the spoken description, the pictures, the description field, the
// diagnostics line and the sending foot; once the service has the report, the received state in
// its place. It draws the draft model and calls its operations; it decides nothing itself.
// Everything but the foot is disabled once the draft was submitted.
class ReportView final : public QWidget {
 public:
  static constexpr int width = 520;

  // The draft model is not told of the sender's phases or of the account's changes, so the view
  // listens to both as well (either may be absent).
  // `noService`: the build has no service, so the form says that a report cannot be sent from it
  // and offers no sign-in and no sending; the draft is kept as ever.
  ReportView(std::shared_ptr<ReportDraftModel> model, std::shared_ptr<ReportSender> sender, AccountModel* account,
             ReportActions actions, const Look& look, ReportPlayer::MakeSink makeSink, bool noService = false,
             QWidget* parent = nullptr);
  ~ReportView() override;
  void refresh();

  ReportVoiceNote& voiceNote() { return *voice_; }
  ReportPictures& pictures() { return *pictures_; }

 private:
  QWidget* makeForm();
  QWidget* makeDiagnosticsLine();
  QWidget* makeFoot();
  QWidget* makeReceived();
  void refreshFoot(const std::optional<ReportSender::Phase>& phase);
  void refreshText();

  std::shared_ptr<ReportDraftModel> model_;
  ReportActions actions_;
  Look look_;
  ReportPlayer::MakeSink makeSink_;
  QStackedWidget* pages_ = nullptr;
  QWidget* form_ = nullptr;
  QWidget* body_ = nullptr;
  bool noService_ = false;
  ServiceWords serviceWords_;  // who reads the report, as the service in use has it
  QWidget* signedOut_ = nullptr;
  QWidget* noServiceLine_ = nullptr;
  ReportVoiceNote* voice_ = nullptr;
  ReportPictures* pictures_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QLabel* diagnosticsSize_ = nullptr;
  QPushButton* showDiagnostics_ = nullptr;
  QLabel* failed_ = nullptr;
  QWidget* waiting_ = nullptr;
  QWidget* waitingTerms_ = nullptr;
  QPushButton* showTerms_ = nullptr;
  QWidget* sending_ = nullptr;
  QLabel* footLine_ = nullptr;
  QPushButton* tryAgain_ = nullptr;
  QPushButton* done_ = nullptr;
  QPushButton* submit_ = nullptr;
  QWidget* received_ = nullptr;
  QLabel* supportID_ = nullptr;
  std::optional<std::optional<ReportSender::Phase>> shownPhase_;
  std::optional<std::size_t> shownDiagnosticsSize_;
  FieldTextMirror* textMirror_ = nullptr;
  base::Observation observation_;
  base::Observation senderObservation_;
  base::Observation accountObservation_;
};

}  // namespace tallowmere::app::reports

/*
 * Builds the box for the spoken description once, with a part for each recorder state it handles,
 * and from then on shows, hides and refills those parts. A click goes to the draft model, the
 * player or one of the actions; refresh() then reads the model's recorder state and picks the part
 * to show. The last state drawn is kept in shown_, so that a beat of a running recording touches
 * only the clock and the meter. The player's changed signal redraws the play button.
 */
#include "app/Reports/ReportVoiceNote.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/Panel/LevelMeter.hpp"
#include "app/Reports/ReportWords.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::reports {

namespace {

QPushButton* voiceButton(const Look& look, const QString& words, const char* name) {
  auto* button = new QPushButton(words);
  button->setObjectName(name);
  standardButton(button, look);
  return button;
}

// The desktop's fonts draw their figures at one width, so the clock does not shift as it runs.
QFont monospacedDigits(QFont font) { return font; }

}  // namespace

ReportVoiceNote::ReportVoiceNote(std::shared_ptr<ReportDraftModel> model, ReportActions actions, const Look& look,
                                 ReportPlayer::MakeSink makeSink, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      actions_(std::move(actions)),
      look_(look),
      player_(new ReportPlayer(std::move(makeSink), this)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = new RoundedBox(look, {Palette::cardFill, std::nullopt, 0.5, false, 8});
  box->setObjectName("report.recorder");
  outer->addWidget(box);
  auto* column = columnOn(box, 6, {12, 12, 12, 12});
  // The handlers below lock the model at each click; held then keeps it alive until the call
  // returns, even if the call takes down this box and the reference it holds.
  std::weak_ptr<ReportDraftModel> weak = model_;

  idle_ = new QWidget;
  auto* idleColumn = columnOn(idle_, 6);
  auto* record = voiceButton(look, QStringLiteral("\u25CF ") + look.words(L10n::reportRecord), "report.record");
  connect(record, &QPushButton::clicked, this, [weak] {
    if (auto held = weak.lock()) held->record();
  });
  auto* recordRow = new QHBoxLayout;
  recordRow->addWidget(record);
  recordRow->addStretch();
  idleColumn->addLayout(recordRow);
  idleColumn->addWidget(secondaryLabel(look, look.words(L10n::reportRecordHint), nullptr, true));
  column->addWidget(idle_);

  recording_ = new QWidget;
  auto* recordingRow = rowOn(recording_, 12);
  recordingTime_ = plainLabel(look, {}, monospacedDigits(Typography::callout()), Palette::label, "report.time");
  recordingRow->addWidget(recordingTime_);
  // The panel's meter, not a progress bar: the level changes at every beat, and the meter asks for
  // a redraw only when its filled width moves, where a progress bar measured its style each time.
  level_ = new LevelMeter(LevelMeter::Kind::level, look.appearance);
  level_->setObjectName("report.level");
  level_->setAccessibleName(look.words(L10n::reportLevel));
  level_->setFixedWidth(80);
  level_->setFixedHeight(6);
  recordingRow->addWidget(level_);
  recordingRow->addStretch();
  auto* stop = voiceButton(look, QStringLiteral("\u25A0 ") + look.words(L10n::reportStop), "report.stop");
  connect(stop, &QPushButton::clicked, this, [weak] {
    if (auto held = weak.lock()) held->stop();
  });
  recordingRow->addWidget(stop);
  column->addWidget(recording_);

  recorded_ = new QWidget;
  auto* recordedColumn = columnOn(recorded_, 6);
  auto* recordedRow = innerRow(12);
  play_ = new QPushButton;
  play_->setObjectName("report.play");
  play_->setFixedSize(28, 28);
  standardButton(play_, look);
  // Adds to the sheet the button already has, so it must come after standardButton(). Without
  // padding the whole 28 by 28 square is left for the sign.
  play_->setStyleSheet(play_->styleSheet() + "QPushButton { padding: 0; }");
  // The file is asked for at the click, not when the button is made, so a note recorded again
  // plays from the model's current file.
  connect(play_, &QPushButton::clicked, this, [this] { player_->toggle(model_->recordingFile()); });
  recordedRow->addWidget(play_);
  auto* caption = innerColumn(0);
  caption->addWidget(titleLabel(look, look.words(L10n::reportSpokenDescription)));
  recordedTime_ =
      plainLabel(look, {}, monospacedDigits(Typography::callout()), Palette::cardSecondaryText, "report.time");
  caption->addWidget(recordedTime_);
  recordedRow->addLayout(caption);
  recordedRow->addStretch();
  auto* again = voiceButton(look, look.words(L10n::reportRecordAgain), "report.recordAgain");
  connect(again, &QPushButton::clicked, this, [this, weak] {
    // Playback ends first, so the old note is not still sounding when the new recording starts.
    player_->stop();
    if (auto held = weak.lock()) held->record();
  });
  recordedRow->addWidget(again);
  auto* remove = voiceButton(look, look.words(L10n::reportRemoveRecording), "report.removeRecording");
  connect(remove, &QPushButton::clicked, this, [this, weak] {
    // Stopped first, so the player is not left on a recording the model is about to drop.
    player_->stop();
    if (auto held = weak.lock()) held->removeRecording();
  });
  recordedRow->addWidget(remove);
  recordedColumn->addLayout(recordedRow);
  // This line and the two after it sit inside recorded_, so whatever refresh() sets on them, they
  // are seen only while that part is shown.
  limit_ = secondaryLabel(look, look.words(L10n::reportLimitLine), nullptr, true);
  recordedColumn->addWidget(limit_);
  silent_ = recorderLine(look.words(L10n::reportRecordingSilent), look.words(L10n::reportOpenSystemSettings),
                         "report.silentOpenSettings", [this] {
                           if (actions_.openSoundSettings) actions_.openSoundSettings();
                         });
  recordedColumn->addWidget(silent_);
  unprepared_ = plainLabel(look, look.words(L10n::reportRecordingUnprepared), Typography::callout(), Palette::label,
                           "report.recorderLine", true);
  recordedColumn->addWidget(unprepared_);
  column->addWidget(recorded_);

  refused_ = recorderLine(look.words(L10n::reportMicRefused), look.words(L10n::reportOpenSystemSettings),
                          "report.openSystemSettings", [this] {
                            if (actions_.openMicrophoneSettings) actions_.openMicrophoneSettings();
                          });
  column->addWidget(refused_);
  failed_ =
      recorderLine(look.words(L10n::reportMicFailed), look.words(L10n::reportTryAgain), "report.micTryAgain", [weak] {
        if (auto held = weak.lock()) held->record();
      });
  column->addWidget(failed_);
  meeting_ = secondaryLabel(look, look.words(L10n::reportMeetingRecording), "report.recorderLine", true);
  column->addWidget(meeting_);

  connect(player_, &ReportPlayer::changed, this, [this] { showPlayer(); });
  // play_ was made without text; this gives it its sign and accessible name before the first
  // changed signal.
  showPlayer();
  // Must come last, because the part pointers have no value until the lines above set them. shown_
  // is still empty, so this first run cannot return early.
  refresh();
}

// action is called without a check, so it must not be empty; the lambdas passed in test the
// optional actions themselves. A label pointer, if given, receives the text's label, which the
// line still owns.
QWidget* ReportVoiceNote::recorderLine(const QString& words, const QString& button, const char* buttonName,
                                       std::function<void()> action, QLabel** label) {
  auto [line, row] = rowWidget(12);
  auto* text = plainLabel(look_, words, Typography::callout(), Palette::label, "report.recorderLine", true);
  // The words take the spare width and both sit at the top, so the button stays level with the
  // first line when the words need several.
  row->addWidget(text, 1, Qt::AlignTop);
  auto* push = voiceButton(look_, button, buttonName);
  connect(push, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  row->addWidget(push, 0, Qt::AlignTop);
  if (label) *label = text;
  return line;
}

// The sign and the accessible name tell what a click will do: pause while playing, play otherwise.
void ReportVoiceNote::showPlayer() {
  const bool playing = player_->playing();
  play_->setText(playing ? QStringLiteral("\u275A\u275A") : QStringLiteral("\u25B6"));
  play_->setAccessibleName(look_.words(playing ? L10n::reportPause : L10n::reportPlay));
}

void ReportVoiceNote::showRecording(const ReportDraftModel::Recording& recording) {
  // The clock shows whole seconds: nine beats in ten leave its words as they are.
  const auto whole = std::isfinite(recording.seconds) && recording.seconds > 0 ? std::int64_t(recording.seconds) : 0;
  // shownSeconds_ starts at -1, so the first beat writes the clock even at 0. From 12.3 to 12.9
  // seconds whole stays 12 and the label is left alone; at 13.0 it is set. A negative or
  // non-finite length counts as 0.
  if (whole != shownSeconds_) {
    shownSeconds_ = whole;
    recordingTime_->setText(qText(look_.strings.fill(
        L10n::reportTimeOfFormat, {L10n::Argument::text("time", ReportTexts::clock(look_.strings, double(whole)))})));
  }
  // A level of 1.3 is shown as 1.0, and one of -0.2 as 0.0.
  level_->setValue(std::clamp(recording.level, 0.0, 1.0));
}

void ReportVoiceNote::refresh() {
  using M = ReportDraftModel;
  const auto& recorder = model_->recorder();
  // These two flags are read apart from the recorder state, so they are set before the early
  // return; otherwise a change in them alone would be missed.
  showIf(silent_, model_->recordingSilent());
  showIf(unprepared_, model_->recordingUnprepared());
  if (shown_ && *shown_ == recorder) return;
  // Worked out before shown_ is overwritten. Two Recording states with different seconds are
  // unequal but have the same index, so they count as the same kind.
  const bool sameKind = shown_ && shown_->index() == recorder.index();
  shown_ = recorder;
  if (const auto* recording = std::get_if<M::Recording>(&recorder)) {
    showRecording(*recording);
    // Only the first beat of a recording goes on to switch the parts; on later ones the right part
    // is already up.
    if (sameKind) return;
  }
  showIf(idle_, std::holds_alternative<M::Idle>(recorder));
  showIf(recording_, std::holds_alternative<M::Recording>(recorder));
  showIf(refused_, std::holds_alternative<M::Refused>(recorder));
  showIf(failed_, std::holds_alternative<M::RecorderFailed>(recorder));
  showIf(meeting_, std::holds_alternative<M::MeetingRecording>(recorder));
  const auto* recorded = std::get_if<M::Recorded>(&recorder);
  showIf(recorded_, recorded != nullptr);
  // Leaving the recorded state ends playback, whichever way it came about.
  if (!recorded) return player_->stop();
  // Also reached when one recorded note replaces another, so the time and the limit line are set
  // anew.
  setTextIf(recordedTime_, qText(ReportTexts::clock(look_.strings, recorded->seconds)));
  showIf(limit_, recorded->stoppedAtLimit);
}

}  // namespace tallowmere::app::reports

/*
 * Builds one settings page from two cards and a footer, then keeps it in step with the setup
 * model. The constructor makes the controls, subscribes to the model's change notifier and draws
 * once through refresh(). An edit travels from a control's signal to a model setter or an action,
 * and refresh() brings the model's values back to the controls. Opening at log-in is different:
 * its state is not in the model but is asked through the actions each time it is needed. The
 * handlers here test an action before they call it, since one may be unset.
 */
#include "app/Settings/GeneralTab.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Settings/DownloadedRecordingsRow.hpp"
#include "app/Settings/FolderRow.hpp"
#include "app/Settings/MarkdownCopyGroup.hpp"
#include "app/Settings/PopUps.hpp"
#include "app/Settings/SettingsCard.hpp"
#include "app/Settings/SettingsWords.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/App/SetupCapture.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {
namespace {

// The row goes into a card; the control inside it is handed back as well, so that the caller can
// connect it and keep it for refresh().
struct GeneralSwitchRow {
  QWidget* row;
  QCheckBox* control;
};

// A row of its title and, at its end, the switch that the title names.
GeneralSwitchRow generalSwitchRow(const Look& look, L10n::Key words, const char* identifier) {
  auto [row, line] = rowWidget(10);
  line->addWidget(titleLabel(look, look.words(words), nullptr, true), 1);
  auto* control = switchControl(look, look.words(words), identifier);
  line->addWidget(control);
  atLeastRowHigh(row);
  return {row, control};
}

}  // namespace

// The argument is moved into actions_ before the body runs, so everything below has to use
// actions_; the parameter is left moved-from. The model is held by reference and must outlive the
// tab.
GeneralTab::GeneralTab(const Look& look, SetupModel& setup, SettingsActions actions, QWidget* parent)
    : QWidget(parent), look_(look), setup_(setup), actions_(std::move(actions)) {
  setObjectName("settings.general");
  auto* column = columnOn(this, 14, {20, 20, 20, 20});

  auto* choices = new SettingsCard(look, 0);
  auto* name = nameRow(look);
  name->setContentsMargins(0, 9, 0, 9);
  choices->addRow(name);
  choices->addRow(rule(look));
  maximum_ = new MaximumLengthPopUp(look, [this](std::int64_t hours) { setup_.setMaximumRecordingHours(hours); });
  choices->addRow(choiceRow(look, L10n::maximumLength, maximum_));
  choices->addRow(rule(look));
  camera_ = new CameraPopUp(look, [this](const std::string& id) { setup_.capture().chooseCamera(id); });
  choices->addRow(choiceRow(look, L10n::settingsCamera, camera_));
  choices->addRow(rule(look));
  quality_ =
      new ScreenQualityPopUp(look, [this](ScreenQuality quality) { setup_.capture().setScreenQuality(quality); });
  // The choice and the sentence about it share one card row, so no rule is drawn between them. The
  // sentence starts empty and gets its words in refresh().
  auto [quality, qualityColumn] = columnWidget(4, {0, 9, 0, 9});
  qualityColumn->addWidget(choiceRow(look, L10n::screenQuality, quality_));
  sentence_ = plainLabel(look, {}, Typography::footnote(), Palette::librarySecondaryText,
                         "settings.screenQuality.sentence", true);
  qualityColumn->addWidget(sentence_);
  choices->addRow(quality);
  choices->addRow(rule(look));
  downloaded_ = new DownloadedRecordingsRow(look, actions_);
  choices->addRow(downloaded_);
  choices->addRow(rule(look, "settings.meetingWindow.rule"));
  choices->addRow(meetingWindowRow(look));
  choices->addRow(rule(look));
  choices->addRow(openAtLoginRow(look));
  column->addWidget(choices);

  auto* folders = new SettingsCard(look, 0);
  // The row starts out with the path of the program's own recordings folder, written relative to
  // the real home folder's path; refresh() then shows the folder that the model holds.
  recordings_ = new FolderRow(
      look, {L10n::recordingsFolder,
             DisplayFormats::folderPath(setup_.folders().ownRecordingsFolder(), DisplayFormats::realHome()),
             "settings.recordings", "settings.recordings.choose", actions_.chooseRecordingsFolder});
  folders->addRow(recordings_);
  folders->addRow(rule(look));
  copies_ = new MarkdownCopyGroup(look, setup_, actions_);
  folders->addRow(copies_);
  column->addWidget(folders);
  // In a window as tall as the tallest tab the cards keep their heights at the top.
  column->addStretch(1);
  column->addLayout(footer(look));

  dressAsTab(*this, look);
  // The control pointers have no initial values and refresh() follows nearly all of them, so both
  // the subscription and the first refresh() must come after the last row is built.
  observations_.push_back(setup_.changeNotifier().observe([this] { refresh(); }));
  refresh();
}

// Index 0 puts the card above the choices card. The cast is unchecked and relies on the
// constructor having given this widget a vertical box layout.
void GeneralTab::placeUpdates(QWidget* card) { static_cast<QVBoxLayout*>(layout())->insertWidget(0, card); }

// Listens to textEdited, which Qt emits for a person's edits but not for setText(). With
// textChanged, the name that refresh() writes into the field would be sent back to the model as if
// it had been typed.
QWidget* GeneralTab::nameRow(const Look& look) {
  name_ = new QLineEdit;
  name_->setObjectName("settings.name");
  name_->setPlaceholderText(look.words(L10n::namePlaceholder));
  name_->setAccessibleName(look.words(L10n::nameLabel));
  name_->setFont(Typography::body());
  // Every keystroke is the whole new name; Return or leaving the field ends the editing.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { setup_.setUserName(text.toStdString()); });
  connect(name_, &QLineEdit::editingFinished, this, [this] { setup_.userNameEditingEnded(); });
  return formRow(look, look.words(L10n::nameLabel), name_);
}

QWidget* GeneralTab::choiceRow(const Look& look, L10n::Key label, QWidget* popUp) {
  auto [row, line] = rowWidget(10);
  line->addWidget(titleLabel(look, look.words(label)));
  line->addStretch();
  line->addWidget(popUp);
  atLeastRowHigh(row);
  return row;
}

QWidget* GeneralTab::meetingWindowRow(const Look& look) {
  const auto made = generalSwitchRow(look, L10n::meetingWindowSwitch, "settings.meetingWindow");
  meetingWindow_ = made.control;
  // The model is told first and then asked again, so the switch ends up on what the model holds
  // even if that differs from the click.
  connect(meetingWindow_, &QCheckBox::toggled, this, [this](bool on) {
    setup_.setMeetingWindowShown(on);
    showChecked(meetingWindow_, setup_.meetingWindowShown());
  });
  return made.row;
}

QWidget* GeneralTab::openAtLoginRow(const Look& look) {
  const auto made = generalSwitchRow(look, L10n::openAtLoginSwitch, "settings.openAtLogin");
  openAtLogin_ = made.control;
  connect(openAtLogin_, &QCheckBox::toggled, this, [this](bool on) {
    // With no way to ask, the program counts as not opening at log-in.
    const bool opens = actions_.opensAtLogin && actions_.opensAtLogin();
    // The action takes no wanted state, it only switches over, so it may run only when the two
    // differ. With the switch turned on and the desktop saying off it is called; if the desktop
    // already says on, a call would turn it off again.
    if (on != opens && actions_.switchOpenAtLogin) actions_.switchOpenAtLogin();
    // The switch shows what the desktop now says, also when it refused the change.
    showChecked(openAtLogin_, actions_.opensAtLogin && actions_.opensAtLogin());
  });
  // A switch that cannot go on here is greyed and says why, never pressed in vain.
  const bool opens = actions_.opensAtLogin && actions_.opensAtLogin();
  // An unset test counts as permission: only an explicit "no" prevents switching on.
  const bool canSwitchOn = !actions_.openAtLoginCanSwitchOn || actions_.openAtLoginCanSwitchOn();
  // Where switching on is impossible, an entry that is already on can still be switched off, so
  // the control stays enabled then. This is decided once, while the row is built; refresh()
  // updates the tick but not the enabled state.
  const bool switchable = actions_.switchOpenAtLogin && (canSwitchOn || opens);
  openAtLogin_->setEnabled(switchable);
  // The tooltip is for the case where switching exists but is not possible here. Without any
  // switching action the control is greyed with no reason given.
  if (actions_.switchOpenAtLogin && !switchable) openAtLogin_->setToolTip(look.words(L10n::openAtLoginNotInstalled));
  return made.row;
}

// Puts the diagnostics button at the left and the acknowledgements link at the right, with the
// stretch between them. The button is made even when it stays hidden, because refresh() sets its
// enabled state regardless.
QHBoxLayout* GeneralTab::footer(const Look& look) {
  auto* line = innerRow(10);
  diagnostics_ = new QPushButton(look.words(L10n::saveDiagnostics));
  diagnostics_->setObjectName("settings.diagnostics");
  smallBordered(diagnostics_, look);
  connect(diagnostics_, &QPushButton::clicked, this, [this] {
    if (actions_.saveDiagnostics) actions_.saveDiagnostics();
  });
  // A program that cannot make the file offers no button for it.
  diagnostics_->setVisible(bool(actions_.saveDiagnostics));
  line->addWidget(diagnostics_);
  line->addStretch();
  auto* acknowledgements = new QPushButton(look.words(L10n::acknowledgementsTitle));
  acknowledgements->setObjectName("settings.acknowledgements");
  acknowledgements->setAccessibleName(look.words(L10n::acknowledgementsLabel));
  linkStyled(acknowledgements, look);
  connect(acknowledgements, &QPushButton::clicked, this, [this] {
    if (actions_.openAcknowledgements) actions_.openAcknowledgements();
  });
  line->addWidget(acknowledgements);
  return line;
}

// Runs at each showing, not just the first, so a camera plugged in while the tab was hidden is
// looked for when the person returns.
void GeneralTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The cameras connected now.
  setup_.capture().readCameras();
}

void GeneralTab::refresh() {
  const auto name = QString::fromStdString(setup_.userName());
  // setText() moves the cursor to the end. If a keystroke in the middle of the name leads back
  // here, the texts are equal and the cursor stays where the person is typing.
  if (name_->text() != name) name_->setText(name);
  maximum_->show(setup_.maximumRecordingHours());
  const auto chosen = setup_.capture().chosenCamera();
  // Only the identifier of the chosen camera is passed on; with no choice the pop-up gets nullopt
  // and leaves its selection alone.
  camera_->show(setup_.capture().cameras(), chosen ? std::optional(chosen->id) : std::nullopt);
  // The words depend on whether a recording runs as well as on the quality. The same text serves
  // as the pop-up's help and as the visible line below it.
  const auto sentence =
      qText(words::screenQualitySentence(look_.strings, setup_.capture().screenQuality(), setup_.recordingRuns));
  quality_->show(setup_.capture().screenQuality(), sentence);
  if (sentence_->text() != sentence) sentence_->setText(sentence);
  showChecked(meetingWindow_, setup_.meetingWindowShown());
  showChecked(openAtLogin_, actions_.opensAtLogin && actions_.opensAtLogin());
  recordings_->show(setup_.folders().recordingsFolder());
  copies_->refresh();
  // While one diagnostics file is being made the button is disabled, so a second click cannot ask
  // for another.
  diagnostics_->setEnabled(!setup_.makingDiagnostics);
}

}  // namespace tallowmere::app::settings

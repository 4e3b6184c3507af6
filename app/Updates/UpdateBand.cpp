/*
 * Shows the state of an app update as a band with two blocks, one for a required update and one
 * for an update that waits to be installed. The constructor builds every widget of both blocks
 * once, observes the two models and calls refresh. From then on refresh turns the models' present
 * state into UpdateBandFacts and only shows, hides, fills or enables what already exists. The
 * buttons change no widgets themselves: they call the given actions or ask the updates model to
 * install.
 */
#include "app/Updates/UpdateBand.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/SeparatorLine.hpp"
#include "app/UI/Typography.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Updates/UpdateNotices.hpp"
#include "core/Updates/UpdatesModel.hpp"

namespace tallowmere::app {
namespace {

// The object name is optional, for labels that need not be found by name.
QLabel* updateBandLabel(const QString& text, const PaletteColour& colour, Appearance appearance, QWidget* parent,
                        const char* name = nullptr) {
  auto* label = plainTextLabel(text, Typography::callout(), qColour(colour, appearance), parent);
  if (name) label->setObjectName(name);
  return label;
}

QPushButton* updateBandButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setFont(Typography::callout());
  return button;
}

}  // namespace

UpdateBand::UpdateBand(std::shared_ptr<AppUpdates> model, std::shared_ptr<UpdatesModel> updates, Actions actions,
                       const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      updates_(std::move(updates)),
      actions_(std::move(actions)),
      strings_(strings) {
  setObjectName("panel.update");
  auto words = [this](L10n::Key key) { return QString::fromStdString(strings_.words(key)); };
  auto* column = columnOn(this, 7, {0, 9, 0, 0});
  column->addWidget(separatorLine(appearance, this));

  // The install could not start from here: the person installs by hand from the download page.
  auto byHandGroup = [&](QWidget* parent) {
    // Runs once for each block, as a widget can have only one parent. Both groups carry the same
    // object names, so a search by name must start from the block that is meant.
    auto [group, groupColumn] = columnWidget(7, {}, parent);
    groupColumn->addWidget(
        updateBandLabel(words(L10n::panelUpdateByHand), Palette::label, appearance, group, "panel.update.byHand"));
    auto* download = updateBandButton(words(L10n::panelUpdateOpenDownload), "panel.update.openDownload", group);
    connect(download, &QPushButton::clicked, this, [this] {
      // An action that was not given leaves the click without effect.
      if (actions_.openDownload) actions_.openDownload();
    });
    groupColumn->addWidget(download, 0, Qt::AlignLeft);
    return group;
  };

  required_ = new QWidget(this);
  required_->setObjectName("panel.update.required");
  auto* requiredColumn = columnOn(required_, 7);
  auto* heading = innerRow(7);
  auto* dot = new QLabel(QStringLiteral("●"), required_);
  setWordsColour(dot, qColour(Palette::needsYouDot, appearance));
  dot->setAccessibleName({});
  // Aligned to the top, the dot stays beside the first line should the heading take several; the
  // heading's stretch of 1 gives it the rest of the row.
  heading->addWidget(dot, 0, Qt::AlignTop);
  heading->addWidget(updateBandLabel(words(L10n::panelUpdateRequired), Palette::label, appearance, required_), 1);
  requiredColumn->addLayout(heading);
  // Starts empty, because the reason is known only from the facts; refresh fills it in.
  reason_ = updateBandLabel({}, Palette::secondaryLabel, appearance, required_, "panel.update.reason");
  requiredColumn->addWidget(reason_);
  requiredByHand_ = byHandGroup(required_);
  requiredColumn->addWidget(requiredByHand_);
  downloading_ = updateBandLabel(words(L10n::panelUpdateDownloading), Palette::secondaryLabel, appearance, required_,
                                 "panel.update.downloading");
  requiredColumn->addWidget(downloading_);
  // Shares its object name with the button of the waiting block; the parent tells them apart.
  requiredNow_ = updateBandButton(words(L10n::updateNow), "panel.update.now", required_);
  connect(requiredNow_, &QPushButton::clicked, this, [this] { updates_->installNow(); });
  requiredColumn->addWidget(requiredNow_, 0, Qt::AlignLeft);
  column->addWidget(required_);

  waiting_ = new QWidget(this);
  waiting_->setObjectName("panel.update.band");
  auto* waitingColumn = columnOn(waiting_, 7);
  waitingWords_ = updateBandLabel({}, Palette::secondaryLabel, appearance, waiting_, "panel.update.ready");
  waitingColumn->addWidget(waitingWords_);
  // The two buttons have a widget of their own so that refresh can hide the row as a whole.
  waitingButtons_ = new QWidget(waiting_);
  auto* buttons = rowOn(waitingButtons_, 7);
  auto* whatsNew = updateBandButton(words(L10n::panelUpdateWhatsNew), "panel.update.whatsNew", waitingButtons_);
  connect(whatsNew, &QPushButton::clicked, this, [this] {
    if (actions_.showUpdate) actions_.showUpdate();
  });
  auto* now = updateBandButton(words(L10n::updateNow), "panel.update.now", waitingButtons_);
  connect(now, &QPushButton::clicked, this, [this] { updates_->installNow(); });
  buttons->addWidget(whatsNew);
  buttons->addWidget(now);
  // Takes up the spare width, which keeps both buttons at their natural size on the left.
  buttons->addStretch();
  waitingColumn->addWidget(waitingButtons_);
  waitingByHand_ = byHandGroup(waiting_);
  waitingColumn->addWidget(waitingByHand_);
  column->addWidget(waiting_);

  // Both models feed the same facts, so a change in either one leads to a full refresh. The
  // callbacks use this, and their handles are kept in the band.
  observations_.push_back(model_->changeNotifier().observe([this] { refresh(); }));
  observations_.push_back(updates_->changeNotifier().observe([this] { refresh(); }));
  // Sets the first state, since until here the blocks have neither their changing words nor a
  // decision on which of them shows.
  refresh();
}

void UpdateBand::refresh() {
  // Reads everything anew on each call and keeps nothing from the last one, so it does not matter
  // which model changed or in what order. Which block shows, and with what, is decided in
  // UpdateBandFacts::of and not here.
  const auto facts = UpdateBandFacts::of({.required = model_->requiredUpdate(),
                                          .recordingOrPaused = model_->isRecordingOrPaused(),
                                          .idle = model_->isIdleForUpdate(),
                                          .waiting = updates_->waiting(),
                                          .couldNotStart = updates_->couldNotStart(),
                                          .downloading = updates_->downloading()});
  using Kind = UpdateBandFacts::Kind;
  // With nothing to tell, the band hides itself and so its separator line too.
  showIf(this, facts.kind != Kind::none);
  // The kind is a single value, so the two blocks never show together.
  showIf(required_, facts.kind == Kind::required);
  showIf(waiting_, facts.kind == Kind::waiting);
  showIf(requiredByHand_, facts.kind == Kind::required && facts.byHand);
  showIf(waitingByHand_, facts.kind == Kind::waiting && facts.byHand);
  // Only the block being shown gets new words. The hidden one may keep old ones, as they are
  // written again in the same call that brings it back.
  if (facts.kind == Kind::required) {
    // An empty reason hides its label, so the column leaves no gap for a blank line.
    showIf(reason_, !facts.reason.empty());
    setTextIf(reason_, facts.reason);  // the configuration's words, shown as written
    showIf(downloading_, facts.downloading);
    // The button and the downloading line take turns: while a download runs, the words stand there
    // and there is nothing to press.
    showIf(requiredNow_, !facts.downloading);
    requiredNow_->setEnabled(facts.updateNowEnabled);
  }
  if (facts.kind == Kind::waiting) {
    // One label serves both sentences: the facts choose the recording wording or the ready
    // wording, and the version is filled into either.
    const auto key = facts.recordingWords ? L10n::updateRecordingFormat : L10n::updateReadyFormat;
    setTextIf(waitingWords_, strings_.fill(key, {L10n::Argument::text("version", facts.version)}));
    showIf(waitingButtons_, facts.buttons);
  }
}

}  // namespace tallowmere::app

/*
 * Builds the prompt's labels, buttons and menu once and afterwards only updates their words and
 * the menu's entries. Data comes in through `refresh`, which reads the running prompt and the
 * maximum-length setting from the model; choices go out through the two LimitActions callbacks, so
 * the view itself never changes the recording. The constructor ends with a refresh, and later ones
 * are up to the owner.
 */
#include "app/Limit/LimitView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Panel/PanelFacts.hpp"

namespace tallowmere::app {
namespace {

// Feeds both the spoken name of the continue button and the length it asks for, so the two agree.
// LimitWindow's key handler passes its own 1800 and has to be changed along with this.
constexpr double keepRecordingSeconds = 1800;

}  // namespace

// The strings are kept by reference and must outlive the view.
LimitView::LimitView(std::shared_ptr<AppModel> model, LimitActions actions, const L10n::Strings& strings,
                     Appearance appearance, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), actions_(std::move(actions)), strings_(strings) {
  setFixedWidth(400);
  // A child widget does not fill its own background by default, so without this the window colour
  // set below would not be painted.
  setAutoFillBackground(true);
  auto palette = this->palette();
  palette.setColor(QPalette::Window, qColour(Palette::windowBackground, appearance));
  palette.setColor(QPalette::WindowText, qColour(Palette::label, appearance));
  setPalette(palette);

  auto* column = columnOn(this, 16, {18, 18, 18, 16});
  auto* texts = innerColumn(4);
  title_ = plainTextLabel({}, Typography::weighted(Typography::body(), QFont::DemiBold), this);
  title_->setObjectName("limit.title");
  countdown_ = plainTextLabel({}, Typography::callout(), this, false);
  countdown_->setObjectName("limit.countdown");
  setWordsColour(countdown_, qColour(Palette::cardSecondaryText, appearance));
  texts->addWidget(title_);
  texts->addWidget(countdown_);
  column->addLayout(texts);

  auto* buttons = innerRow(8);
  buttons->addStretch();
  finishNow_ = new QPushButton(qText(strings_.words(L10n::limitFinishNow)), this);
  finishNow_->setObjectName("limit.finishNow");
  // Keeps the keyboard with the surrounding window. A focused button would be pressed by the space
  // bar, and a key could then finish the recording.
  finishNow_->setFocusPolicy(Qt::NoFocus);
  connect(finishNow_, &QPushButton::clicked, this, [this] {
    // Calling an empty std::function throws, so an action left unset makes the click do nothing.
    if (actions_.finishNow) actions_.finishNow();
  });
  continue_ = new QPushButton(qText(strings_.words(L10n::limitContinue)), this);
  continue_->setObjectName("limit.continue");
  continue_->setFocusPolicy(Qt::NoFocus);
  continue_->setFont(Typography::weighted(Typography::body(), QFont::Medium));
  continue_->setAccessibleName(qText(strings_.fill(
      L10n::limitContinueSpokenFormat,
      {L10n::Argument::text("length", DisplayFormats::maximumLength(keepRecordingSeconds, strings_.locale()))})));
  connect(continue_, &QPushButton::clicked, this, [this] {
    if (actions_.extend) actions_.extend(keepRecordingSeconds);
  });
  more_ = new QToolButton(this);
  more_->setObjectName("limit.moreLengths");
  more_->setFocusPolicy(Qt::NoFocus);
  more_->setAccessibleName(qText(strings_.words(L10n::limitMoreLengths)));
  more_->setArrowType(Qt::DownArrow);
  more_->setPopupMode(QToolButton::InstantPopup);
  more_->setFixedWidth(22);
  // `setMenu` does not take ownership; the button as parent is what deletes the menu.
  menu_ = new QMenu(more_);
  more_->setMenu(menu_);
  buttons->addWidget(finishNow_);
  buttons->addWidget(continue_);
  buttons->addWidget(more_);
  column->addLayout(buttons);
  refresh();
}

void LimitView::fillMenu(std::int64_t hours) {
  // Clearing deletes the menu's actions, so a refresh during the countdown must not rebuild a menu
  // the user may have open. The check for an empty menu makes the first fill happen even for 0
  // hours, the value `menuHours_` starts with.
  if (hours == menuHours_ && !menu_->isEmpty()) return;
  menuHours_ = hours;
  menu_->clear();
  for (double seconds : PanelFacts::extensionLengths(hours)) {
    // 900 and 3600 are titled by their own length, 15 minutes and one hour. Any other entry is
    // titled with the setting's hours, not with its own seconds.
    const bool isMore = seconds != 900 && seconds != 3600;
    const auto title = isMore ? strings_.fill(L10n::limitMoreHoursFormat, {L10n::Argument::count("hours", hours)})
                              : DisplayFormats::maximumLength(seconds, strings_.locale());
    auto* item = menu_->addAction(qText(title));
    item->setData(seconds);
    // `seconds` is captured by value because the loop variable is gone by the time an entry is
    // chosen.
    connect(item, &QAction::triggered, this, [this, seconds] {
      if (actions_.extend) actions_.extend(seconds);
    });
  }
}

void LimitView::refresh() {
  const auto& prompt = model_->recording().limitPrompt();
  // With no prompt running both numbers fall back to 0, so the view can be built and refreshed
  // before there is one.
  const double reached = prompt ? prompt->reachedSeconds : 0;
  const std::int64_t left = prompt ? prompt->secondsLeft : 0;
  const auto title =
      qText(strings_.fill(L10n::limitTitleFormat,
                          {L10n::Argument::text("length", DisplayFormats::maximumLength(reached, strings_.locale()))}));
  if (title_->text() != title) title_->setText(title);
  const auto countdown = qText(strings_.fill(L10n::limitCountdownFormat, {L10n::Argument::count("seconds", left)}));
  if (countdown_->text() != countdown) countdown_->setText(countdown);
  fillMenu(model_->setup().maximumRecordingHours());
}

}  // namespace tallowmere::app

/*
 * Keeps the updates card of the settings in step with the updates model and the app model. The
 * constructor builds every row once; refresh then shows, hides and rewords them from a new reading
 * of both. Model notices, the line timer and showing the card all lead to refresh, while the
 * switches and the button write to the model. The time used for the wording is now_, which refresh
 * does not advance itself: the timer, a press, a showing and an announcement do.
 */
#include "app/Updates/UpdatesCard.hpp"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Settings/SettingsCard.hpp"
#include "app/UI/Announcer.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/Typography.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/UpdateSentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Updates/UpdateNotices.hpp"
#include "core/Updates/UpdatesModel.hpp"

namespace tallowmere::app {
namespace {

using settings::plainLabel;
using settings::qText;
using settings::secondaryLabel;
using settings::titleLabel;

}  // namespace

// The clock is called during construction, so it must not be empty, and clock_ has to be declared
// before now_. The announcer may be null; checks then end without being spoken.
UpdatesCard::UpdatesCard(const settings::Look& look, std::shared_ptr<AppUpdates> model,
                         std::shared_ptr<UpdatesModel> updates, AppInfo info, Clock now, Announcer* announcer,
                         QWidget* parent)
    : QFrame(parent),
      look_(look),
      model_(std::move(model)),
      updates_(std::move(updates)),
      info_(std::move(info)),
      clock_(std::move(now)),
      announcer_(announcer),
      now_(clock_()) {
  setObjectName("settings.updates");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new settings::SettingsCard(look, 0);
  outer->addWidget(card);
  auto [body, column] = columnWidget(6, {0, 9, 0, 9});

  auto* heading = innerRow(10);
  auto* titles = innerColumn(4);
  titles->addWidget(plainLabel(look, look.words(L10n::updatesTitle),
                               Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label));
  titles->addWidget(titleLabel(look, look.words(L10n::updatesSwitch), nullptr, true));
  heading->addLayout(titles, 1);
  switch_ = settings::switchControl(look, look.words(L10n::updatesSwitch), "settings.updates.switch");
  // The toggled signal also fires when code changes the box, not only on a click. Code that merely
  // displays the model's state should use settings::showChecked, as refresh does.
  connect(switch_, &QCheckBox::toggled, this, [this](bool on) { updates_->setOn(on); });
  heading->addWidget(switch_, 0, Qt::AlignVCenter);
  column->addLayout(heading);

  line_ = plainLabel(look, {}, Typography::subheadline(), Palette::cardTertiaryText, "settings.version", true);
  line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(line_);
  offDownloaded_ = secondaryLabel(look, {}, "settings.updates.offDownloaded", true);
  column->addWidget(offDownloaded_);
  offNotice_ = plainLabel(look, look.words(L10n::updatesOffNotice), Typography::callout(), Palette::label,
                          "settings.updates.offNotice", true);
  offNotice_->setContentsMargins(6, 6, 6, 6);
  offNotice_->setAutoFillBackground(true);
  settings::setColour(offNotice_, look, Palette::label);
  // The palette is taken after the text colour is set, so the copy carries that colour and only
  // the ground changes.
  auto ground = offNotice_->palette();
  ground.setColor(QPalette::Window, look.colour(Palette::quaternaryLabel));
  offNotice_->setPalette(ground);
  column->addWidget(offNotice_);
  failure_ = plainLabel(look, {}, Typography::callout(), Palette::errorText, "settings.updates.failure", true);
  column->addWidget(failure_);
  withoutFeed_ = secondaryLabel(look, look.words(L10n::updatesWithoutFeed), "settings.updates.noFeed", true);
  column->addWidget(withoutFeed_);
  button_ = new QPushButton;
  settings::smallBordered(button_, look);
  connect(button_, &QPushButton::clicked, this, [this] { pressed(); });
  column->addWidget(button_, 0, Qt::AlignLeft);
  card->addRow(body);
  card->addRow(settings::rule(look));
  card->addRow(betaRow());

  lineTimer_.setSingleShot(true);
  connect(&lineTimer_, &QTimer::timeout, this, [this] {
    // The time moves on before the redraw; with the old time the line would be worded as before.
    now_ = clock_();
    refresh();
  });
  observations_.push_back(updates_->changeNotifier().observe([this] { refresh(); }));
  observations_.push_back(model_->changeNotifier().observe([this] { refresh(); }));
  // Seeded before the first refresh, so a check that ended before the card existed is not
  // announced, while one still running is noticed when it ends.
  wasChecking_ = updates_->checking();
  refresh();
}

UpdatesCard::~UpdatesCard() {
  // The filter is installed on showing, so a card that was never shown has none to remove.
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

// Has to run before the first refresh, which uses beta_ and betaSince_ without checking them.
QWidget* UpdatesCard::betaRow() {
  auto [row, column] = columnWidget(4, {0, 6, 0, 9});
  auto* line = innerRow(10);
  line->addWidget(titleLabel(look_, look_.words(L10n::updatesBeta)), 1);
  beta_ = settings::switchControl(look_, look_.words(L10n::updatesBeta), "settings.updates.beta");
  // Uses the clock directly, not now_, which may date from an earlier redraw, so the channel
  // change gets the moment of the click.
  connect(beta_, &QCheckBox::toggled, this,
          [this](bool on) { updates_->setChannel(on ? UpdateChannel::beta : UpdateChannel::release, clock_()); });
  line->addWidget(beta_);
  column->addLayout(line);
  betaSince_ =
      plainLabel(look_, {}, Typography::subheadline(), Palette::cardTertiaryText, "settings.updates.beta.since");
  column->addWidget(betaSince_);
  column->addWidget(plainLabel(look_, look_.words(L10n::updatesBetaDetail), Typography::subheadline(),
                               Palette::cardSecondaryText, "settings.updates.beta.detail", true));
  return row;
}

void UpdatesCard::refresh() {
  const auto& strings = look_.strings;
  const bool idle = model_->isIdleForUpdate();
  const bool busy = !idle;
  // Without a feed the switch would be on for checks that never come, and the button grey for good.
  const bool withoutFeed = updates_->withoutFeed();
  // Without a feed the switch is only drawn as off; the model's own setting is left alone.
  settings::showChecked(switch_, updates_->on() && !withoutFeed);
  switch_->setEnabled(!withoutFeed);
  showIf(withoutFeed_, withoutFeed);
  showIf(button_, !withoutFeed);
  setTextIf(line_, qText(L10n::updatesLine(strings, updates_->line(busy, now_), info_.version, info_.build)));

  const auto facts = UpdatesCardFacts::of(*updates_, idle, model_->requiredUpdate(),
                                          updates_->checkNowAvailable(busy, now_), info_.version);
  showIf(offDownloaded_, facts.offDownloaded);
  // The waiting update is dereferenced unchecked, so offDownloaded may be true only while one is
  // waiting.
  if (facts.offDownloaded)
    setTextIf(offDownloaded_, qText(strings.fill(L10n::updatesLineOffDownloadedFormat,
                                                 {L10n::Argument::text("version", updates_->waiting()->version)})));
  showIf(offNotice_, updates_->offNoticeShows());
  using Line = UpdatesCardFacts::FailureLine;
  showIf(failure_, facts.failureLine != Line::none);
  // One label serves both messages, and its object name changes with the one shown. The failure
  // case dereferences failureCode, so the facts must supply a code with it. With no failure the
  // label is hidden and its old text stays.
  if (facts.failureLine == Line::failure) {
    failure_->setObjectName("settings.updates.failure");
    setTextIf(failure_, qText(L10n::updateFailed(strings, *facts.failureCode, facts.failedVersion, info_.version)));
  } else if (facts.failureLine == Line::checkFailed) {
    failure_->setObjectName("settings.updates.checkFailure");
    setTextIf(failure_, look_.words(L10n::updateCheckFailed));
  }
  using Button = UpdatesCardFacts::Button;
  // One button plays three parts, so each case sets text, object name and accessible name
  // together. Check now has a spoken name of its own; a case that left the accessible name out
  // could keep that one under a different text.
  switch (facts.button) {
    case Button::tryAgain:
      button_->setText(look_.words(L10n::updateTryAgain));
      button_->setObjectName("settings.updates.tryAgain");
      button_->setAccessibleName(button_->text());
      break;
    case Button::updateNow:
      button_->setText(look_.words(L10n::updateNow));
      button_->setObjectName("settings.updates.updateNow");
      button_->setAccessibleName(button_->text());
      break;
    case Button::checkNow:
      button_->setText(look_.words(L10n::updatesCheckNow));
      button_->setObjectName("settings.updates.checkNow");
      button_->setAccessibleName(look_.words(L10n::updatesCheckNowLabel));
      break;
  }
  button_->setEnabled(facts.buttonEnabled);

  settings::showChecked(beta_, updates_->channel() == UpdateChannel::beta);
  beta_->setEnabled(!withoutFeed);
  const auto since = updates_->channelSince();
  // The date needs both the beta channel and a known start, which also makes the dereference below
  // valid.
  const bool showsSince = updates_->channel() == UpdateChannel::beta && since.has_value();
  showIf(betaSince_, showsSince);
  if (showsSince) setTextIf(betaSince_, qText(L10n::updatesBetaSince(strings, *since)));

  const bool checking = updates_->checking();
  // Announces only the step from checking to not checking, and only for a check made by hand.
  // While a check runs both values are true and nothing is said; the first refresh after it sees
  // true then false and speaks; the next sees false twice and stays silent. This needs
  // wasChecking_ to be updated after the test.
  if (wasChecking_ && !checking && updates_->lastCheckByHand() == true) announceCheck();
  wasChecking_ = checking;
  scheduleLine();
}

// The line moves on by itself at its next change (a little after, so the new line is the one due).
void UpdatesCard::scheduleLine() {
  const auto next = updates_->nextLineChange(!model_->isIdleForUpdate(), now_);
  // With no change ahead, a timer left from an earlier line must not fire.
  if (!next) return lineTimer_.stop();
  // Measured from the clock, since now_ may already be old. A change 2 seconds ahead gives 2050
  // ms; one 10 seconds overdue gives -9950, which the lower bound lifts to 50, so the timer never
  // gets a negative interval or spins without pause.
  const auto wait =
      std::chrono::duration_cast<std::chrono::milliseconds>(*next - clock_()) + std::chrono::milliseconds(50);
  lineTimer_.start(int(std::max<std::int64_t>(wait.count(), 50)));
}

// Works out the button's part again at the click instead of relying on its text, as the model may
// have moved on since the last redraw. Try again and update now both install; only check now goes
// on to a check.
void UpdatesCard::pressed() {
  using Button = UpdatesCardFacts::Button;
  const bool idle = model_->isIdleForUpdate();
  const auto facts = UpdatesCardFacts::of(*updates_, idle, model_->requiredUpdate(),
                                          updates_->checkNowAvailable(!idle, now_), info_.version);
  if (facts.button != Button::checkNow) return updates_->installNow();
  // The check and the redraw after it share this one time.
  now_ = clock_();
  updates_->checkNow(UpdatesModel::Origin::settings, now_);
  refresh();
}

void UpdatesCard::announceCheck() {
  now_ = clock_();
  const bool busy = !model_->isIdleForUpdate();
  // The words are asked for one second ahead of now_, while refresh draws with now_ itself, so the
  // spoken line can differ from the drawn one if a change falls within that second.
  auto words = L10n::updatesLine(look_.strings, updates_->line(busy, now_ + std::chrono::seconds(1)), info_.version,
                                 info_.build);
  // Joined to the line so that result and failure are spoken as one announcement.
  if (updates_->checkFailed()) words += "\n\n" + look_.strings.words(L10n::updateCheckFailed);
  if (announcer_) announcer_->announce(words, Announcer::Priority::high);
}

void UpdatesCard::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  now_ = clock_();
  // The top-level window is looked up on each showing, because the card may have been placed in
  // another one since. The filter then moves along, and closing the former window no longer
  // reaches this card.
  if (auto* top = window(); top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    watchedWindow_->installEventFilter(this);
  }
  refresh();
}

// The settings window closing is when the notice that updates are off counts as seen.
bool UpdatesCard::eventFilter(QObject* watched, QEvent* event) {
  // Runs before the window handles the close itself, and the event is passed on, so closing goes
  // ahead as usual. The model is told at each close, whether or not the notice was showing.
  if (watched == watchedWindow_ && event->type() == QEvent::Close) updates_->offNoticeSeen();
  return QFrame::eventFilter(watched, event);
}

}  // namespace tallowmere::app

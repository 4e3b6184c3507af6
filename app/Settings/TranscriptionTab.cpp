/*
 * Shows the engine choice and, below it, the ways transcription can reach the outside service.
 * `refresh` runs once at construction and again at each change the model reports: it rebuilds a
 * part only when its kind has changed, and otherwise updates the widgets already there. Clicks go
 * to the model or to the callbacks, while `refresh` marks the cards from what the model then says.
 * A null widget pointer means that the present form has no such widget, so each use tests it
 * first.
 */
#include "app/Settings/TranscriptionTab.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Settings/ChoiceCard.hpp"
#include "app/Settings/KeyRow.hpp"
#include "app/Settings/SettingsCard.hpp"
#include "app/Settings/SettingsKit.hpp"
#include "app/Settings/SettingsWords.hpp"
#include "app/UI/KillSwitchMessage.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/RetireWidget.hpp"
#include "app/UI/Typography.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {
namespace {

// Takes direct children only, since deeper widgets go with their parents. The layout is not a
// widget, so it stays in the holder for the next build.
void clear(QWidget* holder) {
  // Later: the click that led here may still be on its way out of one of them.
  for (auto* child : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) retireWidget(*child);
}

}  // namespace

TranscriptionTab::TranscriptionTab(const Look& look, SetupModel& setup, std::function<void(TranscriptionEngine)> choose,
                                   std::function<void()> signIn, QWidget* parent)
    : QWidget(parent), look_(look), setup_(setup), choose_(std::move(choose)), signIn_(std::move(signIn)) {
  setObjectName("settings.transcription");
  auto* column = columnOn(this, 6, {20, 20, 20, 20});
  // The two holders stay for the life of the tab and only their contents are replaced, so a
  // rebuilt part returns to its place in the column.
  engineRow_ = new QWidget;
  new QVBoxLayout(engineRow_);
  engineRow_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(engineRow_);
  routes_ = new QWidget;
  new QVBoxLayout(routes_);
  routes_->layout()->setContentsMargins(0, 0, 0, 0);
  routes_->layout()->setSpacing(6);
  column->addWidget(routes_);
  column->addStretch();

  dressAsTab(*this, look);
  observations_.push_back(setup_.changeNotifier().observe([this] { refresh(); }));
  refresh();
}

// Runs at each showing, a return from being minimised included, and asks the model for the
// allowance again; the label itself changes only in `refresh`.
void TranscriptionTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  setup_.refreshAllowance();
}

TranscriptionTab::Form TranscriptionTab::form() const {
  const auto feature = setup_.engine() == TranscriptionEngine::openAI ? TallowmereFeature::openAITranscription
                                                                      : TallowmereFeature::localTranscription;
  // An engine other than OpenAI has no routes to offer, and a kill switch on the engine in use
  // takes them away too.
  if (setup_.killSwitch(feature) || setup_.engine() != TranscriptionEngine::openAI) return Form::none;
  // A refused service still counts as a route, so its row stays in view and `refresh` can say why
  // it can't be chosen. Signed in and refused gives both routes; signed out gives the own key
  // only, even where the service is offered.
  const bool serviceRoute = setup_.serviceOffered() || setup_.serviceRouteRefused();
  return setup_.accountSignedIn() && serviceRoute ? Form::bothRoutes : Form::ownKeyOnly;
}

void TranscriptionTab::buildEngine() {
  clear(engineRow_);
  // Reset at once, because the old card has been retired; under a kill switch it stays null and
  // `refresh` has no card to mark.
  engineCard_ = nullptr;
  const auto killSwitch = setup_.killSwitch(TallowmereFeature::openAITranscription);
  engineShownFor_ = killSwitch;
  if (killSwitch) {
    engineRow_->layout()->addWidget(new KillSwitchCard(look_.strings, L10n::killSwitchOpenAI, *killSwitch,
                                                       L10n::killSwitchOpenAILast,
                                                       platform::DesktopLook{look_.appearance, false}));
    return;
  }
  engineCard_ = new ChoiceCard(look_, ChoiceCard::Kind::card, look_.words(L10n::engineOpenAI),
                               look_.words(L10n::engineOpenAIDetail), "settings.engine.openAI");
  connect(engineCard_, &ChoiceCard::clicked, this, [this] {
    if (choose_) choose_(TranscriptionEngine::openAI);
  });
  engineRow_->layout()->addWidget(engineCard_);
}

void TranscriptionTab::buildRoutes(Form form) {
  clear(routes_);
  // Noted before the early return, so that an empty form also counts as built and isn't built
  // again at each change.
  formShown_ = form;
  ownKeyRoute_ = makersRoute_ = nullptr;
  key_ = nullptr;
  allowance_ = nullptr;
  auto* holder = static_cast<QVBoxLayout*>(routes_->layout());
  if (form == Form::none) return;
  if (form == Form::bothRoutes) {
    auto* card = new SettingsCard(look_, 0);
    ownKeyRoute_ = new ChoiceCard(look_, ChoiceCard::Kind::row, look_.words(L10n::transportOwnKey),
                                  look_.words(L10n::transportOwnKeyLine), "settings.transport.ownKey");
    connect(ownKeyRoute_, &ChoiceCard::clicked, this,
            [this] { setup_.chooseTransport(TranscriptionTransportChoice::ownKey); });
    card->addRow(ownKeyRoute_);
    // The key row sits between the two routes so that it reads as part of the first; `refresh`
    // hides it while the other route is chosen.
    key_ = new KeyRow(look_, setup_);
    key_->setContentsMargins(0, 0, 0, 9);
    card->addRow(key_);
    card->addRow(rule(look_));
    makersRoute_ = new ChoiceCard(look_, ChoiceCard::Kind::row, look_.words(L10n::transportTallowmere),
                                  look_.words(L10n::transportTallowmereLine), "settings.transport.tallowmere");
    connect(makersRoute_, &ChoiceCard::clicked, this,
            [this] { setup_.chooseTransport(TranscriptionTransportChoice::tallowmere); });
    card->addRow(makersRoute_);
    allowance_ =
        plainLabel(look_, {}, Typography::callout(), Palette::cardTertiaryText, "settings.transport.allowance", true);
    allowance_->setContentsMargins(26, 0, 0, 9);
    card->addRow(allowance_);
    holder->addWidget(card);
    return;
  }
  // With a single route there is nothing to choose, so the card holds the explanation and the key
  // row without choice rows.
  auto* card = new SettingsCard(look_, 9);
  card->rows().setSpacing(6);
  card->addRow(secondaryLabel(look_, look_.words(L10n::transportOwnKeyLine), nullptr, true));
  key_ = new KeyRow(look_, setup_);
  card->addRow(key_);
  holder->addWidget(card);
  // Signing in is offered only where there is a service to sign in to.
  if (!setup_.accountSignedIn() && setup_.hasService()) {
    auto* note = secondaryLabel(look_, look_.words(L10n::transportSignedOut), "settings.transport.signedOut", true);
    note->setContentsMargins(2, 0, 2, 0);
    holder->addWidget(note);
    auto* signIn = new QPushButton(look_.words(L10n::transportSignIn));
    signIn->setObjectName("settings.transport.signIn");
    smallBordered(signIn, look_);
    connect(signIn, &QPushButton::clicked, this, [this] {
      if (signIn_) signIn_();
    });
    // The alignment keeps the button at its own width; without it the layout would stretch it
    // across the column.
    holder->addWidget(signIn, 0, Qt::AlignLeft);
  }
}

void TranscriptionTab::refresh() {
  // Building comes before marking, since `buildEngine` replaces `engineCard_`.
  if (!engineShownFor_ || *engineShownFor_ != setup_.killSwitch(TallowmereFeature::openAITranscription)) buildEngine();
  if (engineCard_) engineCard_->setSelected(setup_.engine() == TranscriptionEngine::openAI);
  const auto wanted = form();
  // Rebuilding only for a new form keeps the same key row through other changes, along with its
  // entry and the focus.
  if (formShown_ != wanted) buildRoutes(wanted);
  const auto transport = setup_.transport();
  if (ownKeyRoute_) ownKeyRoute_->setSelected(transport == TranscriptionTransportChoice::ownKey);
  if (makersRoute_) makersRoute_->setSelected(transport == TranscriptionTransportChoice::tallowmere);
  if (key_) {
    key_->setVisible(wanted == Form::ownKeyOnly || transport == TranscriptionTransportChoice::ownKey);
    key_->refresh();
  }
  const bool refused = setup_.serviceRouteRefused();
  if (makersRoute_) makersRoute_->setAvailable(!refused);
  if (allowance_) {
    const auto& allowance = setup_.allowance();
    // A refusal is shown whichever route is chosen. Otherwise the label needs both the Tallowmere
    // route and a known allowance, which is also what makes reading `allowance` below valid: with
    // the own key chosen, a known allowance stays hidden.
    const bool shown = refused || (transport == TranscriptionTransportChoice::tallowmere && allowance.has_value());
    allowance_->setVisible(shown);
    if (refused)
      allowance_->setText(look_.words(L10n::transportNotOffered));
    else if (shown)
      allowance_->setText(
          qText(words::transportAllowance(look_.strings, allowance->usedSeconds, allowance->capSeconds)));
  }
}

void TranscriptionTab::focusKey() {
  // `isVisibleTo` asks whether the row would show if the tab did, so this also works before the
  // tab itself is on screen. It does nothing when the form has no key row or `refresh` has hidden
  // it.
  if (key_ && key_->isVisibleTo(this)) key_->focusEntry();
}

}  // namespace tallowmere::app::settings

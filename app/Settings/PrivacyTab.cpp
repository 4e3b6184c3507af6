/*
 * Builds a page of consent switches, the lines that say what was agreed and when, a list of what
 * was sent, and a row of links. The constructor makes the sections from top to bottom, then
 * subscribes to both the consent model and the account model and draws once. A switch passes its
 * new state on and is at once set to what the consent model then says. refresh() rewrites the
 * state lines in full but only adds to the sent list, which makes the list widget itself the
 * record of how many entries were already drawn.
 */
#include "app/Settings/PrivacyTab.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/Settings/SettingsCard.hpp"
#include "app/Settings/SettingsWords.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {
namespace {

// The list has a fixed height and scrolls inside it, so the page does not grow with the number of
// records.
constexpr int sentListHeight = 184;

// Makes one record's row: the headline with an optional second line at the left, the time at the
// right.
QWidget* sentRow(const Look& look, const words::SentLines& lines) {
  auto [row, line] = rowWidget(10, {0, 9, 0, 9});
  auto* texts = innerColumn(2);
  texts->addWidget(titleLabel(look, qText(lines.headline), nullptr, true));
  if (lines.second) texts->addWidget(secondaryLabel(look, qText(*lines.second)));
  // A row given more height than its words need keeps them together at its top.
  texts->addStretch(1);
  line->addLayout(texts, 1);
  line->addWidget(secondaryLabel(look, qText(lines.time)), 0, Qt::AlignTop);
  // Screen readers get the row as one phrase, "headline, second, time", or "headline, time" when
  // there is no second line.
  row->setAccessibleName(qText(lines.headline + (lines.second ? ", " + *lines.second : "") + ", " + lines.time));
  return row;
}

}  // namespace

// Both models are held by reference and must outlive the tab. The sections fill in the label and
// switch members that refresh() writes to, so all of them have to exist before the subscriptions
// and the first refresh().
PrivacyTab::PrivacyTab(const Look& look, ConsentModel& consent, AccountModel& account, PrivacyActions actions,
                       QWidget* parent)
    : QWidget(parent), look_(look), consent_(consent), account_(account), actions_(std::move(actions)) {
  setObjectName("settings.privacy");
  auto* column = columnOn(this, 14, {20, 20, 20, 20});
  column->addWidget(usageCard());
  column->addWidget(agreedSection());
  column->addWidget(sentSection());
  column->addWidget(linkRow());

  dressAsTab(*this, look);
  observations_.push_back(consent_.changeNotifier().observe([this] { refresh(); }));
  // A sign-in or sign-out changes whose answer the usage lines speak of.
  observations_.push_back(account_.changeNotifier().observe([this] { refresh(); }));
  refresh();
}

QWidget* PrivacyTab::usageCard() {
  auto* card = new SettingsCard(look_, 9);
  card->rows().setSpacing(4);
  auto* heading = plainLabel(look_, look_.words(L10n::privacyUsageHeading),
                             Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label);
  card->addRow(heading);
  auto [line, row] = rowWidget(10);
  auto* texts = innerColumn(2);
  texts->addWidget(titleLabel(look_, look_.words(L10n::privacyUsageSwitch)));
  // Empty for now: the words depend on the consent record and the session, which refresh() reads.
  usageState_ = secondaryLabel(look_, {}, "privacy.usage.state", true);
  texts->addWidget(usageState_);
  row->addLayout(texts, 1);
  usage_ = switchControl(look_, look_.words(L10n::privacyUsageSwitch), "privacy.usage.switch");
  connect(usage_, &QCheckBox::toggled, this, [this](bool on) {
    // Without the action the click changes nothing, and the next line puts the switch back on the
    // model's value.
    if (actions_.setUsage) actions_.setUsage(on);
    showChecked(usage_, consent_.usageOn());  // the switch follows the model, once it has the answer
  });
  row->addWidget(usage_);
  card->addRow(line);
  card->addRow(secondaryLabel(look_, look_.words(L10n::privacyUsageSentence), nullptr, true));
  return card;
}

// Hands the empty second label back through the reference, for refresh() to fill in later. A row
// without a control passes nullptr and is information only.
QWidget* PrivacyTab::agreedRow(L10n::Key title, QLabel*& second, const char* identifier, QCheckBox* control) {
  auto [row, line] = rowWidget(10, {0, 9, 0, 9});
  auto [block, texts] = columnWidget(2);
  block->setObjectName(identifier);
  texts->addWidget(titleLabel(look_, look_.words(title)));
  second = secondaryLabel(look_, {}, nullptr, true);
  texts->addWidget(second);
  line->addWidget(block, 1);
  if (control) line->addWidget(control);
  atLeastRowHigh(row);
  return row;
}

// The capitals are only for the eye: the accessible name keeps the normal spelling, which a screen
// reader might otherwise spell out letter by letter.
QLabel* PrivacyTab::header(const QString& text) {
  auto* label = plainLabel(look_, text.toUpper(), Typography::weighted(Typography::subheadline(), QFont::DemiBold),
                           Palette::cardSecondaryText);
  label->setContentsMargins(2, 0, 2, 0);
  label->setAccessibleName(text);
  return label;
}

QWidget* PrivacyTab::agreedSection() {
  auto [section, column] = columnWidget(6);
  column->addWidget(header(look_.words(L10n::privacyAgreedHeader)));
  auto* card = new SettingsCard(look_, 0);
  QLabel* usageAgreed = nullptr;
  card->addRow(agreedRow(L10n::privacyUsageAndCrashes, usageAgreed, "privacy.agreed.usage", nullptr));
  // The row was given a local pointer to fill, so the label has to be copied into the member here;
  // refresh() writes through the member.
  usageAgreed_ = usageAgreed;
  card->addRow(rule(look_));
  // The switch is made before its row, because agreedRow() only places a control that it is given.
  tallowmere_ = switchControl(look_, look_.words(L10n::privacyTallowmereTranscription), "privacy.tallowmere.switch");
  connect(tallowmere_, &QCheckBox::toggled, this, [this](bool on) {
    (void)consent_.setTallowmereTranscription(on);
    // Asked again after the change, so a consent that the model did not take on shows as off
    // straight away.
    showChecked(tallowmere_, consent_.tallowmereAllowed());
  });
  card->addRow(
      agreedRow(L10n::privacyTallowmereTranscription, tallowmereLine_, "privacy.agreed.tallowmere", tallowmere_));
  card->addRow(rule(look_));
  openAI_ = switchControl(look_, look_.words(L10n::privacyOpenAITranscription), "privacy.openai.switch");
  connect(openAI_, &QCheckBox::toggled, this, [this](bool on) {
    (void)consent_.setOpenAI(on);
    showChecked(openAI_, consent_.openAIAllowed());
  });
  card->addRow(agreedRow(L10n::privacyOpenAITranscription, openAILine_, "privacy.agreed.openai", openAI_));
  card->addRow(rule(look_));
  // Sync has a line here but no switch, so this page can show that consent but not change it.
  card->addRow(agreedRow(L10n::privacySync, syncLine_, "privacy.agreed.sync", nullptr));
  column->addWidget(card);
  auto* note = secondaryLabel(look_, look_.words(L10n::privacyNotRecalled), nullptr, true);
  note->setContentsMargins(2, 0, 2, 0);
  column->addWidget(note);
  return section;
}

QWidget* PrivacyTab::sentSection() {
  auto [section, column] = columnWidget(6);
  // Made without words, since they depend on the number of records; refresh() sets both the text
  // and the accessible name.
  sentHeader_ = header({});
  column->addWidget(sentHeader_);
  auto* card = new SettingsCard(look_, 0);
  sent_ = new QStackedWidget;
  auto* nothing = plainLabel(look_, look_.words(L10n::privacyNothingSent), Typography::body(),
                             Palette::cardSecondaryText, "privacy.sent.nothing");
  nothing->setMinimumHeight(40);
  // The order of the two pages matters: refresh() picks them by index, 0 for this note and 1 for
  // the list.
  sent_->addWidget(nothing);
  sentList_ = new QListWidget;
  sentList_->setObjectName("privacy.sent.list");
  sentList_->setFixedHeight(sentListHeight);
  sentList_->setFrameShape(QFrame::NoFrame);
  sentList_->setSelectionMode(QAbstractItemView::NoSelection);
  sentList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  sentList_->setStyleSheet("QListWidget { background: transparent; }");
  sent_->addWidget(sentList_);
  card->addRow(sent_);
  column->addWidget(card);
  return section;
}

QWidget* PrivacyTab::linkRow() {
  auto [row, line] = rowWidget(8);
  // The click handler captures its own copy of the action, because the reference it is given would
  // not be sure to last as long as the button. An unset action leaves the button visible but
  // without effect.
  auto add = [&](L10n::Key words, const char* identifier, const std::function<void()>& action, bool link) {
    auto* button = new QPushButton(look_.words(words));
    button->setObjectName(identifier);
    link ? linkStyled(button, look_) : smallBordered(button, look_);
    connect(button, &QPushButton::clicked, this, [action] {
      if (action) action();
    });
    line->addWidget(button);
  };
  add(L10n::privacyPolicyLink, "privacy.link.policy", actions_.openPolicy, true);
  add(L10n::privacyTermsLink, "privacy.link.terms", actions_.openTerms, true);
  // The stretch sets the delete button apart at the right end, away from the two links.
  line->addStretch();
  add(L10n::privacyDeleteAll, "privacy.deleteAll", actions_.deleteAllData, false);
  return row;
}

// Reads everything afresh from the models and may be called at any time after construction.
void PrivacyTab::refresh() {
  // One snapshot for both usage lines, so they speak of the same session, the same record and the
  // same moment.
  const words::Consents consents{account_.session().has_value(), consent_.usageOffSince(), consent_.usageRecord(),
                                 std::chrono::system_clock::now()};
  showChecked(usage_, consent_.usageOn());
  usageState_->setText(qText(words::usageStateLine(look_.strings, consents)));
  usageAgreed_->setText(qText(words::usageAgreedLine(look_.strings, consents)));
  tallowmereLine_->setText(qText(words::consentLine(look_.strings, consent_.tallowmereRecord(),
                                                    L10n::privacyTallowmereAgreedFormat, L10n::privacyNotAskedYet)));
  showChecked(tallowmere_, consent_.tallowmereAllowed());
  openAILine_->setText(qText(words::consentLine(look_.strings, consent_.openAIRecord(), L10n::privacyAgreedDateFormat,
                                                L10n::privacyNotAskedYet)));
  showChecked(openAI_, consent_.openAIAllowed());
  syncLine_->setText(qText(words::consentLine(look_.strings, consent_.syncRecord(), L10n::privacyAgreedDateFormat,
                                              L10n::privacySyncNotAsked)));

  const auto shares = consent_.shares();
  const auto headerText = qText(words::sentHeader(look_.strings, shares.size()));
  // The visible text is in capitals, so the accessible name has to be renewed with it, or it would
  // keep an old count.
  sentHeader_->setText(headerText.toUpper());
  sentHeader_->setAccessibleName(headerText);
  sent_->setCurrentIndex(shares.empty() ? 0 : 1);
  // The ledger only grows: rows are added for the new records, newest first.
  const int known = sentList_->count();
  // Shares come newest first, and each is inserted at the top, so the new ones are walked from
  // oldest to newest. With 5 shares and 3 rows known, i runs 1, 0: shares[1] goes on top, then
  // shares[0] above it. With nothing new, i starts at -1 and the loop does not run. Rows already
  // there are not rewritten.
  for (int i = int(shares.size()) - known - 1; i >= 0; --i) {
    auto* item = new QListWidgetItem;
    auto* row = sentRow(look_, words::sentLines(look_.strings, shares[std::size_t(i)]));
    // A list item does not take its height from the widget placed on it, so the row's own size
    // hint is passed on.
    item->setSizeHint(row->sizeHint());
    sentList_->insertItem(0, item);
    // The item must already be in the list for this to work; from here on the list owns the row
    // widget.
    sentList_->setItemWidget(item, row);
  }
}

}  // namespace tallowmere::app::settings

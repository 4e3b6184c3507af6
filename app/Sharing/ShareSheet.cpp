/*
 * Builds the share sheet's widgets, keeps the chosen person or typed name, and passes the result
 * to acts_.send. Keys, choices and both ends of a send go through refresh, which updates the
 * controls and notes the wanted rows and blocks in wanted_. takeShape then applies wanted_, at
 * once or, after keys, from the event loop. The sentences read shownName_ when they make their
 * words, so it has to be set before those words are made. The list's model holds recipient_ by
 * reference.
 */
#include "app/Sharing/ShareSheet.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Sharing/ShareMatchDelegate.hpp"
#include "app/Sharing/ShareMatchesModel.hpp"
#include "app/Sharing/ShareSheetSentence.hpp"
#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/ColourMark.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

using L10n::Argument;

// The list shows this many people before it scrolls: a record with hundreds of linked people
// would otherwise make a sheet taller than the screen.
constexpr int shareSheetListedRows = 8;

// Zero or less gives the words without a count and 1 has words of its own, so the format is filled
// from 2 up.
std::string shareSheetLeaves(const L10n::Strings& strings, std::int64_t pictures) {
  if (pictures <= 0) return strings.words(L10n::shareSheetLeaves);
  if (pictures == 1) return strings.words(L10n::shareSheetLeavesOne);
  return strings.fill(L10n::shareSheetLeavesManyFormat, {Argument::text("count", strings.number(pictures))});
}

QVBoxLayout* shareSheetColumn(QWidget* holder, int spacing) {
  auto* column = columnOn(holder, spacing);
  return column;
}

}  // namespace

ShareSheet::ShareSheet(Shown shown, const L10n::Strings& strings, Appearance appearance, Acts acts, QWidget* parent)
    : SharingSheet(qText(strings.fill(L10n::shareSheetTitleFormat, {Argument::text("title", shown.title)})),
                   "share.sheet", appearance, parent),
      strings_(strings),
      acts_(std::move(acts)),
      recipient_(std::move(shown.people)) {
  auto* recipientBlock = new QWidget;
  auto* recipientColumn = shareSheetColumn(recipientBlock, 4);
  recipientColumn->addWidget(makeRecipientRow());
  recipientColumn->addWidget(makeMatches());
  frame().add(recipientBlock);
  leaves_ = addLine(qText(shareSheetLeaves(strings, shown.pictures)), Typography::callout(), Palette::cardSecondaryText,
                    "share.sheet.leaves");
  frame().add(makeNameLines());
  // Made empty and hidden; a send that fails fills and shows it, and the next attempt hides it
  // again.
  failure_ = addLine({}, Typography::callout(), Palette::errorText, "share.sheet.failure");
  failure_->hide();
  // offline_ stays null when the sheet was made online, so callers of offlineLine() have to check
  // it.
  if (shown.offline)
    offline_ = addLine(qText(strings.words(L10n::shareSheetOffline)), Typography::callout(), Palette::cardSecondaryText,
                       "share.sheet.offline");

  cancel_ = button(qText(strings.words(L10n::shareSheetCancel)), "share.sheet.cancel");
  send_ = primaryButton(qText(strings.words(L10n::shareSheetSend)), "share.sheet.send");
  setCancel(cancel_, [this] {
    if (acts_.cancel) acts_.cancel();
  });
  connect(send_, &QPushButton::clicked, this, [this] { send(); });
  addButtons({cancel_, send_});
  // Comes last because refresh touches the field, token, list, sentences and Share button, which
  // all have to exist by now.
  refresh();
}

ShareSheet::~ShareSheet() = default;

QWidget* ShareSheet::makeRecipientRow() {
  auto [row, line] = rowWidget(10);
  // The row's layout is also called line in this scope, so the method that makes a label is
  // reached through this.
  auto* to = this->line(qText(strings_.words(L10n::shareSheetTo)), Typography::body(), Palette::cardSecondaryText,
                        nullptr, false);
  line->addWidget(to);
  field_ = new QLineEdit;
  field_->setObjectName("share.sheet.to");
  field_->setAccessibleName(qText(strings_.words(L10n::shareSheetTo)));
  field_->setPlaceholderText(qText(strings_.words(L10n::shareSheetTypeAddress)));
  field_->setFont(Typography::body());
  field_->installEventFilter(this);
  connect(field_, &QLineEdit::textChanged, this, [this] { refresh(Shape::withTheKeys); });
  line->addWidget(field_, 1);
  token_ = new QPushButton;
  token_->setObjectName("share.sheet.token");
  token_->setFont(Typography::body());
  token_->setAutoDefault(false);
  token_->setCursor(Qt::PointingHandCursor);
  // The alpha is written into the colour as well, so a translucent tint stays translucent in the
  // style sheet.
  const auto css = [&](const PaletteColour& colour) { return qColour(colour, appearance()).name(QColor::HexArgb); };
  // The radius is half the text height plus the 1px vertical padding, which rounds the ends fully:
  // text 16 high makes a token 18 high with a radius of 9.
  token_->setStyleSheet(QString("QPushButton { color: %1; background: %2; border: none; border-radius: %3px;"
                                " padding: 1px 6px; }")
                            .arg(css(Palette::label), css(Palette::accentTint14))
                            .arg(token_->fontMetrics().height() / 2 + 1));
  connect(token_, &QPushButton::clicked, this, [this] { unchoose(); });
  line->addWidget(token_, 0, Qt::AlignLeft);
  line->addStretch(0);
  return row;
}

QWidget* ShareSheet::makeMatches() {
  matchesBlock_ = new QWidget;
  matchesBlock_->setObjectName("share.sheet.matches");
  auto* column = shareSheetColumn(matchesBlock_, 2);
  column->setContentsMargins(12, 0, 0, 0);
  column->addWidget(line(qText(strings_.words(L10n::shareSheetInRecord)), Typography::subheadline(),
                         Palette::cardSecondaryText, nullptr, false));
  list_ = new QListView;
  list_->setObjectName("share.sheet.person");
  // The list is the parent of both model and delegate, since setModel and setItemDelegate take no
  // ownership.
  matches_ = new ShareMatchesModel(recipient_, list_);
  list_->setModel(matches_);
  // The delegate gets one slot for each person of the record, not for each listed row, because it
  // looks names up by place.
  list_->setItemDelegate(new ShareMatchDelegate(recipient_.people().size(), list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without selection or focus in the list, a click chooses a person while the keyboard stays with
  // the field.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setMouseTracking(true);
  list_->viewport()->setCursor(Qt::PointingHandCursor);
  list_->viewport()->setAutoFillBackground(false);
  auto colours = list_->palette();
  // The delegate draws names in the palette's normal text colour, so this is where their colour is
  // set.
  colours.setColor(QPalette::Text, qColour(Palette::label, appearance()));
  list_->setPalette(colours);
  // person() refers into the recipient's people, not the model's rows, so the reference holds
  // while choose empties the list.
  connect(list_, &QListView::clicked, this,
          [this](const QModelIndex& index) { choose(matches_->person(index.row())); });
  column->addWidget(list_);
  return matchesBlock_;
}

QWidget* ShareSheet::makeNameLines() {
  nameLines_ = new QWidget;
  auto* column = shareSheetColumn(nameLines_, 12);
  already_ = sentence(Typography::callout(), Palette::label, L10n::shareSheetAlreadyFormat, "share.sheet.already");
  column->addWidget(already_);

  scopeBlock_ = new QWidget;
  scopeBlock_->setObjectName("share.sheet.scope");
  auto* scope = shareSheetColumn(scopeBlock_, 2);
  justThis_ = new QRadioButton(qText(strings_.words(L10n::shareSheetJustThis)));
  justThis_->setObjectName("share.sheet.justThis");
  everyMeeting_ = new QRadioButton(qText(strings_.words(L10n::shareSheetEveryMeeting)));
  everyMeeting_->setObjectName("share.sheet.everyMeeting");
  for (auto* choice : {justThis_, everyMeeting_}) {
    choice->setFont(Typography::body());
    // The button group below keeps the two choices exclusive instead.
    choice->setAutoExclusive(false);
  }
  auto* group = new QButtonGroup(scopeBlock_);
  group->addButton(justThis_);
  group->addButton(everyMeeting_);
  group->setExclusive(true);
  // Checked before the signals are connected; scope_ already starts as everyMeeting, so the two
  // agree.
  everyMeeting_->setChecked(true);
  // A switch toggles both buttons, one off and one on; only the one turned on writes scope_.
  connect(justThis_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) scope_ = ShareChoice::justThis;
  });
  connect(everyMeeting_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) scope_ = ShareChoice::everyMeeting;
  });
  scope->addWidget(justThis_);
  scope->addWidget(everyMeeting_);
  // Indents the details to stand under the choice's words rather than its indicator: an icon 16
  // wide gives 24.
  const int under = everyMeeting_->iconSize().width() + 8;
  everyMeetingDetail_ =
      sentence(Typography::callout(), Palette::cardSecondaryText, L10n::shareSheetEveryMeetingDetailFormat);
  everyMeetingStarts_ =
      sentence(Typography::callout(), Palette::cardSecondaryText, L10n::shareSheetEveryMeetingStartsAfterLinkFormat);
  // Replaces the words given by sentence(), because the format here depends on the person as well
  // as the name. It is picked each time the words are made; a typed name, having no personID, gets
  // the wording with the link.
  everyMeetingStarts_->setWords([this] {
    const bool partner = chosen_ && acts_.isPartner && acts_.isPartner(chosen_->personID);
    return qText(strings_.fill(
        partner ? L10n::shareSheetEveryMeetingStartsFormat : L10n::shareSheetEveryMeetingStartsAfterLinkFormat,
        {Argument::text("name", shownName_.value_or(std::string()))}));
  });
  for (auto* detail : {everyMeetingDetail_, everyMeetingStarts_}) {
    detail->setContentsMargins(under, 0, 0, 0);
    scope->addWidget(detail);
  }
  column->addWidget(scopeBlock_);

  auto* linkRow = innerRow(10);
  link_ = sentence(Typography::callout(), Palette::label, L10n::shareSheetAnyoneWithLinkFormat,
                   "share.sheet.anyoneWithLink");
  linkRow->addWidget(new ColourMark(qColour(Palette::needsYouDot, appearance()), 6, ColourMark::Shape::dot, nullptr,
                                    link_->fontMetrics().height()),
                     0, Qt::AlignTop);
  linkRow->addWidget(link_, 1);
  column->addLayout(linkRow);
  return nameLines_;
}

// The key is captured by reference and read whenever the words are made, so it has to outlive the
// sentence.
ShareSheetSentence* ShareSheet::sentence(const QFont& font, const PaletteColour& colour, const L10n::FormatKey& words,
                                         const char* identifier) const {
  auto* made = new ShareSheetSentence(font, qColour(colour, appearance()), identifier);
  // Filled with the name the sheet shows when the sentence is next measured or drawn.
  made->setWords([this, &words] {
    return qText(strings_.fill(words, {Argument::text("name", shownName_.value_or(std::string()))}));
  });
  return made;
}

std::optional<std::string> ShareSheet::recipientName() const { return ShareRecipient::name(chosen_, field_->text()); }

// A typed name is never already on, even if it spells a listed person's name: the question is
// asked by personID.
bool ShareSheet::alreadyOn() const {
  return chosen_ && acts_.everyMeetingOn && acts_.everyMeetingOn(chosen_->personID);
}

// Reads the rows last applied, so right after a key it still answers for the letters before, until
// takeShape has run. isHidden looks at the block's own flag, which lets this work before the sheet
// is on screen.
QStringList ShareSheet::listed() const {
  QStringList names;
  if (matchesBlock_->isHidden()) return names;
  for (int row = 0; row < matches_->rowCount(); ++row) names << QString::fromStdString(matches_->person(row).name);
  return names;
}

void ShareSheet::choose(const ShareCandidate& person) {
  chosen_ = person;
  // Every way of choosing empties the field, so the token's press brings it back empty.
  field_->clear();
  everyMeetingStarts_->wordsChanged();  // a partner's start needs no link, whatever the name
  // Needed even after the clear above: an empty field sends no textChanged, and the refresh that
  // signal starts would put the shape off.
  refresh();
}

void ShareSheet::unchoose() {
  chosen_.reset();
  everyMeetingStarts_->wordsChanged();
  refresh();
  // By now refresh has hidden the token and shown the field again.
  field_->setFocus();
}

void ShareSheet::refresh(Shape shape) {
  // Empty once a person is chosen, which is what hides the list. The height follows the matches up
  // to the limit: 3 matches take 3 rows, 300 take 8.
  auto matches = recipient_.matches(field_->text(), chosen_.has_value());
  const bool listShown = !matches.empty();
  const int rows = std::min<int>(static_cast<int>(matches.size()), shareSheetListedRows);

  const auto name = recipientName();
  // Compared before shownName_ is overwritten below.
  const bool nameChanged = name != shownName_;
  field_->setVisible(!chosen_);
  token_->setVisible(chosen_.has_value());
  if (chosen_) {
    token_->setText(QString::fromStdString(chosen_->name));
    token_->setAccessibleName(token_->text());
  }
  shownName_ = name;
  // When the name goes, the sentences are not told, as their block is to be hidden. The next name
  // differs from none and so renews them.
  if (name && nameChanged) {
    // New words alone leave the sheet's shape to its next layout: the sentences make and measure
    // their words then, and the sheet follows their heights.
    for (auto* named : {already_, everyMeetingDetail_, everyMeetingStarts_, link_}) named->wordsChanged();
  }
  // While letters are typed nobody is chosen and this is false, so keys leave the two blocks below
  // as they are.
  const bool on = alreadyOn();
  already_->setVisible(on);
  scopeBlock_->setVisible(!on);
  send_->setEnabled(name.has_value() && !sending_);

  // A block shown, hidden or grown lays the whole sheet out at once (Qt lays out every layout
  // above a widget it shows) and redraws all of it, and new rows redraw the list: a letter typed
  // and taken back before the next draw would do so twice for a sheet that looks as it did. Keys
  // take their shape and their rows together.
  wanted_ = {std::move(matches), rows, listShown, name.has_value()};
  if (shape == Shape::now) return takeShape();
  // The call already queued reads wanted_ when it runs, so three letters typed before then cost
  // one change of shape, made for the third.
  if (shapeAsked_) return;
  shapeAsked_ = true;
  QMetaObject::invokeMethod(
      this, [this] { takeShape(); }, Qt::QueuedConnection);
}

// The rows go in before the height is measured, because sizeHintForRow needs a row to measure. At
// least 1 is kept, since a rowHeight_ of 0 means not measured yet.
void ShareSheet::takeShape() {
  shapeAsked_ = false;
  // The rows that left and came since the list was last drawn, not those of every key between.
  matches_->show(std::move(wanted_.matches));
  // Every row is one name in one font: measured once, not for every key.
  if (wanted_.listShown && rowHeight_ == 0) rowHeight_ = std::max(list_->sizeHintForRow(0), 1);
  // Three rows of 20 make a list 62 high. The height is set only when it differs, and a list about
  // to be hidden keeps the one it had.
  const int listHeight = wanted_.rows * rowHeight_ + 2;
  if (wanted_.listShown && (list_->minimumHeight() != listHeight || list_->maximumHeight() != listHeight))
    list_->setFixedHeight(listHeight);
  matchesBlock_->setVisible(wanted_.listShown);
  nameLines_->setVisible(wanted_.nameLinesShown);
}

void ShareSheet::send() {
  const auto name = recipientName();
  // Checked here as well as by the button's enabled state; with no send callback a press changes
  // nothing.
  if (!name || sending_ || !acts_.send) return;
  // Set before refresh, which disables Share by it, and before acts_.send, which may answer before
  // it returns.
  sending_ = true;
  failure_->hide();
  refresh();
  fitContent();
  // When every meeting is already shared the scope choice is hidden, but scope_ may still say
  // everyMeeting; this record alone is sent then. typed is the field's text untrimmed, and empty
  // for a chosen person.
  Send what{
      .chosen = chosen_, .typed = field_->text().toStdString(), .scope = alreadyOn() ? ShareChoice::justThis : scope_};
  acts_.send(what, [self = QPointer(this)](std::optional<std::string> failure) {
    // The answer may come after the sheet is gone; the QPointer is null then and nothing is
    // touched.
    if (!self) return;
    self->sending_ = false;
    if (failure) {
      self->failure_->setText(QString::fromStdString(*failure));
      self->failure_->show();
    }
    // Enables Share again if there is still a recipient, and asks everyMeetingOn afresh, so a
    // share just made can switch the blocks.
    self->refresh();
    self->fitContent();
  });
}

bool ShareSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Asks the recipient rather than the model, whose rows may still be those of earlier
      // letters. A blank field matches everyone, so with one person in the record Return chooses
      // them.
      const auto matches = recipient_.matches(field_->text(), chosen_.has_value());
      // A single match is taken and several wait for the person to pick one. Return never sends
      // from here: an address is easily sent half typed. Share (or Return off the field) sends.
      if (matches.size() == 1) choose(recipient_.people()[matches.front()]);
      // Taken even when nothing was chosen, so that Return does not travel on from the field to a
      // default button.
      return true;
    }
  }
  return SharingSheet::eventFilter(watched, event);
}

void ShareSheet::showEvent(QShowEvent* event) {
  SharingSheet::showEvent(event);
  // Only the first showing moves the focus; a sheet hidden and shown again leaves it alone.
  if (focusedOnce_) return;
  focusedOnce_ = true;
  field_->setFocus();
}

}  // namespace tallowmere::app

/*
 * Draws a small rounded strip of four tool buttons and retargets it from row to row. The
 * constructor builds the buttons through `add`, each wired to a shared function slot; `setPill`
 * refills those slots through `offer` and resizes the strip, and `placeIn` moves and shows it.
 * `setPill` has to come first, since the position and `coveredWidth` follow from the resulting
 * width.
 */
#include "app/Library/RecordRowPill.hpp"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <memory>

#include "app/UI/QtColour.hpp"
#include "app/UI/SymbolIcons.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

constexpr int padding = 2;
constexpr int trailingGap = 14;
constexpr int topGap = 7;
constexpr double cornerRadius = 6;

}  // namespace

RecordRowPill::RecordRowPill(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), strings_(strings), appearance_(appearance) {
  setObjectName("library.row.pill");
  setAccessibleName({});
  buttons_ = new QHBoxLayout(this);
  buttons_->setContentsMargins(padding, padding, padding, padding + 1);  // room for the shadow below
  buttons_->setSpacing(1);
  using Symbol = SymbolIcons::Symbol;
  play_ = add("play", Symbol::play, L10n::playerPlay);
  nameVoices_ = add("nameVoices", Symbol::nameVoices, L10n::menuNameVoices);
  export_ = add("export", Symbol::exportRecord, L10n::toolbarExport);
  delete_ = add("delete", Symbol::trash, L10n::toolbarDelete);
  // A child not hidden explicitly would appear together with its parent, before any row has given
  // the buttons their acts.
  hide();
}

// The buttons are made once: the pointer passes over row after row while the list scrolls, and
// each row only chooses which of them show and what they do.
void RecordRowPill::setPill(const RecordRowMenu::Pill& pill) {
  offer(play_, pill.offersPlay, pill.play);
  offer(nameVoices_, pill.offersNameVoices, pill.nameVoices);
  offer(export_, true, pill.exportRecord);
  offer(delete_, true, pill.deleteRecord);
  adjustSize();
}

// The click handler and the returned `Offer` share one function object, so writing through the
// `Offer` changes what later clicks do without reconnecting. Until `setPill` fills it, it is empty
// and a click does nothing.
RecordRowPill::Offer RecordRowPill::add(const char* name, SymbolIcons::Symbol symbol, L10n::Key help) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setFixedSize(24, 22);
  button->setFocusPolicy(Qt::NoFocus);
  const QString words = QString::fromStdString(strings_.words(help));
  button->setToolTip(words.toHtmlEscaped());
  // The words are the tooltip and the accessible name; the face is a symbol.
  button->setAccessibleName(words);
  button->setIcon(SymbolIcons::of(symbol, qColour(Palette::librarySecondaryText, appearance_)));
  button->setIconSize(QSize(16, 16));
  QPalette look = button->palette();
  look.setColor(QPalette::ButtonText, qColour(Palette::librarySecondaryText, appearance_));
  button->setPalette(look);
  auto act = std::make_shared<std::function<void()>>();
  connect(button, &QToolButton::clicked, this, [act] {
    // The act may change the rows, and the pill with them: it runs from its own copy.
    if (const auto run = *act) run();
  });
  buttons_->addWidget(button);
  return {button, std::move(act)};
}

void RecordRowPill::offer(const Offer& offer, bool shown, const std::function<void()>& act) {
  *offer.act = act;
  // Separate from visibility: an empty `act` with `shown` true leaves the button in place but
  // greyed.
  offer.button->setEnabled(static_cast<bool>(act));
  offer.button->setVisible(shown);
}

void RecordRowPill::placeIn(const QRect& row) {
  // `QRect::right()` is left + width - 1, hence the + 1. For a row at x 0, 300 wide, and a pill
  // 103 wide: 299 - 14 - 103 + 1 = 183, so the pill covers 183 to 285 and 14 pixels stay free.
  move(row.right() - trailingGap - width() + 1, row.top() + topGap);
  raise();
  show();
}

int RecordRowPill::coveredWidth() const { return trailingGap + width(); }

QToolButton* RecordRowPill::button(const char* name) const {
  auto* button = findChild<QToolButton*>(QString::fromLatin1(name));
  // `isHidden` rather than `isVisible`: a button that `setPill` offered is found even while the
  // pill itself is hidden.
  return button && !button->isHidden() ? button : nullptr;
}

void RecordRowPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The bottom gives up one pixel more than the top: in a pill 27 high the body ends at 25.5 and
  // its shadow, shifted down by 1, at 26.5, still inside the widget.
  const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
  QPainterPath shadow;
  shadow.addRoundedRect(body.translated(0, 1), cornerRadius, cornerRadius);
  painter.fillPath(shadow, qColour(Palette::raisedRowShadow, appearance_));
  QPainterPath path;
  path.addRoundedRect(body, cornerRadius, cornerRadius);
  painter.fillPath(path, qColour(Palette::raisedRowFill, appearance_));
  painter.setPen(QPen(qColour(Palette::dropPillBorder, appearance_), 0.5));
  painter.drawPath(path);
}

}  // namespace tallowmere::app

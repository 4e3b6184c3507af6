/*
 * Builds a column of two or three wrapping labels for the notice and, for the card, a rounded
 * background around that same notice. The words are settled once in the constructor; setLook()
 * only recolours, and the card passes it on to its message before repainting itself. A click on
 * the link arrives through linkActivated, has to pass the https check and then reaches the
 * OpenAddress callback, by default openInBrowser().
 */
#include "app/UI/KillSwitchMessage.hpp"

#include <QDesktopServices>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "base/HttpsAddress.hpp"
#include "core/Localization/Sentences/KillSwitchWords.hpp"

namespace tallowmere::app {
namespace {

QLabel* wrappingLabel(QWidget* parent, const QFont& font, bool centred) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setFont(font);
  label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  return label;
}

// Text and link get the same colour, so the link stands out by its underline alone. Null is
// accepted because the closing line is optional.
void colour(QLabel* label, const PaletteColour& colour, Appearance appearance) {
  if (!label) return;
  auto palette = label->palette();
  palette.setColor(QPalette::WindowText, qColour(colour, appearance));
  palette.setColor(QPalette::Link, qColour(colour, appearance));
  label->setPalette(palette);
}

// Escapes double quotes as well as angle brackets and ampersands, so the result can stand inside
// the quoted href as well as between tags.
QString escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

}  // namespace

void KillSwitchMessage::openInBrowser(const std::string& address) {
  // In strict mode a malformed address gives an invalid QUrl instead of being corrected by Qt.
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

KillSwitchMessage::KillSwitchMessage(const L10n::Strings& strings, Content content, platform::DesktopLook look,
                                     QWidget* parent, OpenAddress open)
    : QWidget(parent) {
  setObjectName("killSwitch.message");
  auto* stack = columnOn(this, 2);

  fixed_ = wrappingLabel(this, Typography::weighted(Typography::body(), QFont::DemiBold), content.centred);
  // Stated outright because a QLabel by default guesses from the words whether they are rich text.
  fixed_->setTextFormat(Qt::PlainText);
  fixed_->setText(QString::fromStdString(strings.words(content.fixed)));
  stack->addWidget(fixed_);

  // The message is the service's text: escaped, so that no markup in it is ever interpreted.
  const auto words = L10n::killSwitchWords(strings, content.lead, content.killSwitch.message, content.killSwitch.link);
  QString html = escaped(words.text);
  if (words.link) {
    html += " <a href=\"" + escaped(words.link->address) + "\" style=\"text-decoration: underline\">" +
            escaped(words.link->words) + "</a>";
  }
  message_ = wrappingLabel(this, Typography::callout(), content.centred);
  message_->setTextFormat(Qt::RichText);
  message_->setText(html);
  // Were this on, QLabel would open links by itself without emitting linkActivated, and the https
  // check below would not run.
  message_->setOpenExternalLinks(false);
  message_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(message_, &QLabel::linkActivated, this, [open = std::move(open)](const QString& address) {
    const auto text = address.toStdString();
    if (base::isHttpsAddress(text)) open(text);
  });
  stack->addWidget(message_);

  if (content.last) {
    last_ = wrappingLabel(this, Typography::callout(), content.centred);
    last_->setTextFormat(Qt::PlainText);
    last_->setText(QString::fromStdString(strings.words(*content.last)));
    stack->addWidget(last_);
  }
  // Extra height goes below the lines: they wrap to the width offered and stay together.
  stack->addStretch(1);
  setAccessibleName(fixed_->text());
  // Comes after the labels are made, since it colours all three; last_ is still null when there is
  // no closing line.
  setLook(look);
}

void KillSwitchMessage::setLook(platform::DesktopLook look) {
  colour(fixed_, Palette::label, look.appearance);
  colour(message_, Palette::cardTertiaryText, look.appearance);
  colour(last_, Palette::cardTertiaryText, look.appearance);
}

// The braces fill Content in the order of its fields: false is `centred` and nullopt is `lead`, so
// the card's lines are left-aligned and have no lead.
KillSwitchCard::KillSwitchCard(const L10n::Strings& strings, L10n::Key fixed, KillSwitch killSwitch, L10n::Key last,
                               platform::DesktopLook look, QWidget* parent, KillSwitchMessage::OpenAddress open)
    : QFrame(parent),
      look_(look),
      message_(new KillSwitchMessage(strings, {fixed, std::move(killSwitch), last, false, std::nullopt}, look, this,
                                     std::move(open))) {
  auto* inset = new QVBoxLayout(this);
  inset->setContentsMargins(12, 10, 12, 10);
  inset->addWidget(message_);
  // The card expands both ways, and this stretch takes the spare height so that the notice stays
  // at the top.
  inset->addStretch(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void KillSwitchCard::setLook(platform::DesktopLook look) {
  // Kept for paintEvent(), which picks the background for this appearance at the next repaint.
  look_ = look;
  message_->setLook(look);
  update();
}

void KillSwitchCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(card, qColour(Palette::killSwitchWell, look_.appearance));
}

}  // namespace tallowmere::app

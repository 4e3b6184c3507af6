/*
 * Builds the message band and the pages that stand in the middle pane when no single record is
 * shown there. The views are passive: a constructor lays out the labels, setText or show fills in
 * the parts that change, and clicks leave through std::function members that are tested at the
 * click, so an unset one is ignored. The show methods hide QWidget::show and do not make a view
 * visible; that is the owner's part. The appearance is fixed at construction, so a view does not
 * follow a later change of look.
 */
#include "app/Library/LibraryStateViews.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Record/LinkButton.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MergeExportPeopleSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

MessageBand::MessageBand(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), appearance_(appearance) {
  setObjectName("library.message.band");
  // The side margins are 16 outside the tinted ground plus 10 inside it, and the top is 10 plus
  // 10. The bottom has the inner 10 alone, as paintEvent runs the ground down to the widget's
  // edge. These change together with the insets there.
  auto* row = rowOn(this, 8, {16 + 10, 10 + 10, 16 + 10, 10});
  text_ = plainTextLabel({}, Typography::callout(), qColour(Palette::label, appearance), this);
  text_->setObjectName("library.message");
  auto* closeButton = new QToolButton(this);
  closeButton->setObjectName("library.message.close");
  closeButton->setAutoRaise(true);
  closeButton->setText(QStringLiteral("✕"));
  closeButton->setAccessibleName(QString::fromStdString(strings.words(L10n::libraryClose)));
  // The band does not hide itself: whoever sets `close` has to end the state behind the message
  // and hide the band.
  connect(closeButton, &QToolButton::clicked, this, [this] {
    if (close) close();
  });
  row->addWidget(text_, 1, Qt::AlignTop);
  row->addWidget(closeButton, 0, Qt::AlignTop);
}

void MessageBand::setText(const QString& text) { text_->setText(text); }

void MessageBand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath ground;
  ground.addRoundedRect(QRectF(rect()).adjusted(16, 10, -16, 0), 7, 7);
  painter.fillPath(ground, qColour(Palette::accentTint10, appearance_));
}

EmptyLibraryView::EmptyLibraryView(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent) {
  auto* column = columnOn(this, 8, {16, 16, 16, 16});
  QFont titleFont = Typography::weighted(Typography::title3(), QFont::DemiBold);
  // The factor needs a font sized in points, since pointSizeF answers -1 for one sized in pixels.
  // A title of 15 points becomes 21.
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  titleFont.setStyleHint(QFont::Serif);
  titleFont.setFamilies({QStringLiteral("serif")});
  auto* title = plainTextLabel(QString::fromStdString(strings.words(L10n::libraryEmptyTitle)), titleFont,
                               qColour(Palette::label, appearance), this);
  title->setObjectName("library.empty");
  auto* detail = plainTextLabel(QString::fromStdString(strings.words(L10n::libraryEmptyDetail)), Typography::body(),
                                qColour(Palette::librarySecondaryText, appearance), this);
  // Together with the minimum below, a sentence 300 wide gets between 302 and 420, and one 600
  // wide gets exactly 420 and wraps. The 420 stands in both lines and has to change in both.
  detail->setMaximumWidth(420);
  // Centred, a wrapping label is given only the width it guesses: the sentence's own, up to the most.
  detail->setMinimumWidth(std::min(420, detail->fontMetrics().horizontalAdvance(detail->text()) + 2));
  start_ = new QPushButton(QString::fromStdString(strings.words(L10n::startRecording)), this);
  start_->setObjectName("library.empty.start");
  connect(start_, &QPushButton::clicked, this, [this] {
    if (start) start();
  });
  import_ = new LinkButton(QString::fromStdString(strings.words(L10n::libraryEmptyImport)), Typography::callout(),
                           appearance, this);
  import_->setObjectName("library.empty.import");
  connect(import_, &QPushButton::clicked, this, [this] {
    if (importFiles) importFiles();
  });
  // The line that explains a start waiting for the terms. Unlike the start button it gives up its
  // room while hidden, so the column moves when it appears.
  terms_ = new QWidget(this);
  terms_->setObjectName("library.empty.terms");
  auto* termsLine = rowOn(terms_, 6);
  auto* termsWords = plainTextLabel(QString::fromStdString(strings.words(L10n::panelTermsPressed)),
                                    Typography::callout(), qColour(Palette::librarySecondaryText, appearance), terms_);
  termsWords->setWordWrap(false);  // one line beside its link: a centred wrapping label is cut
  // show finds these words as the first QLabel under terms_ and reuses them as the start button's
  // tooltip, so no other label may come before them.
  termsLine->addWidget(termsWords);
  auto* showTermsLink = new LinkButton(QString::fromStdString(strings.words(L10n::panelTermsShow)),
                                       Typography::callout(), appearance, terms_);
  showTermsLink->setObjectName("library.empty.showTerms");
  connect(showTermsLink, &QPushButton::clicked, this, [this] {
    if (showTerms) showTerms();
  });
  termsLine->addWidget(showTermsLink);
  terms_->hide();
  for (auto* label : {title, detail}) label->setAlignment(Qt::AlignHCenter);
  column->addStretch(1);
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addWidget(detail, 0, Qt::AlignHCenter);
  column->addWidget(start_, 0, Qt::AlignHCenter);
  column->addWidget(terms_, 0, Qt::AlignHCenter);
  column->addWidget(import_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // A hidden button keeps its room, so the words stay put when a recording starts or stops.
  QSizePolicy keepRoom = start_->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  start_->setSizePolicy(keepRoom);
}

// `offersStart` outranks `canStart` and `waitsForTerms`: when it is false the button is hidden and
// disabled, and the terms line is hidden too, whatever the others say. The import link depends on
// `canImport` alone.
void EmptyLibraryView::show(bool canStart, bool offersStart, bool canImport, bool waitsForTerms) {
  start_->setVisible(offersStart);
  start_->setEnabled(canStart && offersStart);
  // Cleared when no terms are awaited, or the old reason would stay on the button.
  start_->setToolTip(waitsForTerms ? terms_->findChild<QLabel*>()->text().toHtmlEscaped() : QString());
  terms_->setVisible(waitsForTerms && offersStart);
  import_->setEnabled(canImport);
}

StateView::StateView(Appearance appearance, QWidget* parent) : QWidget(parent), appearance_(appearance) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  // The invalid colour holds the place until show sets a real one with the title, so show has to
  // run before the view is seen.
  title_ = plainTextLabel({}, Typography::weighted(Typography::body(), QFont::DemiBold), QColor(), this);
  title_->setObjectName("library.state");
  title_->setAlignment(Qt::AlignHCenter);
  column->addStretch(1);
  column->addWidget(title_);
  column->addStretch(1);
}

void StateView::show(const QString& title, const PaletteColour& colour) {
  title_->setText(title);
  setWordsColour(title_, qColour(colour, appearance_));
}

QString StateView::title() const { return title_->text(); }

// A track in the hairline colour with the joined part of it filled over it, both as capsules.
class MergeProgressView::Bar final : public QWidget {
 public:
  Bar(Appearance appearance, QWidget* parent)
      : QWidget(parent),
        track_(qColour(Palette::libraryHairline, appearance)),
        fill_(qColour(Palette::label, appearance)) {
    // The widget is as wide as a full bar, so a fill measured out of barWidth can be painted
    // without scaling.
    setFixedSize(int(barWidth), 4);
  }
  // Takes the width as given, without a clamp. MergeProgressView::show keeps it within barWidth as
  // long as no more records are joined than the merge has.
  void setFilled(double width) {
    filled_ = width;
    update();
  }
  double filled() const { return filled_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the height rounds the ends fully: 2 for a bar 4 high. The track is drawn before the
    // fill, which would otherwise be covered.
    const double radius = height() / 2.0;
    painter.setBrush(track_);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setBrush(fill_);
    painter.drawRoundedRect(QRectF(0, 0, filled_, height()), radius, radius);
  }

 private:
  QColor track_, fill_;
  double filled_ = 0;
};

MergeProgressView::MergeProgressView(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), strings_(strings) {
  setObjectName("library.merge.progress");
  auto* column = columnOn(this, 8, {16, 16, 16, 16});
  sentence_ = plainTextLabel({}, Typography::callout(), qColour(Palette::label, appearance), this);
  bar_ = new Bar(appearance, this);
  opensHere_ = plainTextLabel({}, Typography::subheadline(), qColour(Palette::librarySecondaryText, appearance), this);
  for (auto* label : {sentence_, opensHere_}) label->setAlignment(Qt::AlignHCenter);
  column->addStretch(1);
  column->addWidget(sentence_);
  column->addWidget(bar_, 0, Qt::AlignHCenter);
  column->addWidget(opensHere_);
  column->addStretch(1);
}

void MergeProgressView::show(const MergeProgress& merge) {
  const auto of = static_cast<std::int64_t>(merge.sourceIDs.size());
  sentence_->setText(QString::fromStdString(L10n::merging(strings_, merge.joined, of)));
  // With 3 of 4 records joined the fill is 3 * 240 / 4 = 180. The divisor is at least 1, so a
  // merge with no sources and nothing joined gives 0 instead of dividing by zero.
  bar_->setFilled(double(merge.joined) * barWidth / double(std::max<std::int64_t>(of, 1)));
  const std::string title = merge.title.empty() ? strings_.words(L10n::libraryUntitled) : merge.title;
  opensHere_->setText(
      QString::fromStdString(strings_.fill(L10n::mergeOpensHereFormat, {L10n::Argument::text("title", title)})));
  // The view is named by both sentences as one text, so this comes after both labels have been
  // filled.
  setAccessibleName(sentence_->text() + ' ' + opensHere_->text());
}

QString MergeProgressView::sentence() const { return sentence_->text(); }
double MergeProgressView::filled() const { return bar_->filled(); }

}  // namespace tallowmere::app

/*
 * Shows the meeting's screenshots as a grid of cells and offers to take another. The section's
 * refresh reads the model, hands each cell its file and time, sets the cells in their places and
 * chooses which of the other parts show. A cell starts its own image load and paints a plain
 * ground until the picture arrives. The buttons change nothing here themselves: they call the
 * model or the actions, and the result appears with a later refresh.
 */
#include "app/Meeting/ScreenshotsSection.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Meeting/ConfirmationLine.hpp"
#include "app/Meeting/MeetingDrawing.hpp"
#include "app/Meeting/ThumbnailLoader.hpp"
#include "app/UI/CentredPicture.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingScreenshots.hpp"
#include "core/Meeting/MeetingWindowFacts.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;
namespace Facts = MeetingWindowFacts;
using A = L10n::Argument;

ScreenshotsSection::Thumbnail::Thumbnail(MeetingViewContext context, base::UUID imageID, QWidget* parent)
    : QWidget(parent), context_(context), imageID_(imageID) {
  setFixedHeight(thumbnailHeight);
  setMinimumWidth(10);
  remove_ = new QPushButton(this);
  remove_->setObjectName("meeting.screenshot.remove");
  remove_->setFixedSize(18, 18);
  remove_->setFlat(true);
  remove_->setStyleSheet(QString("QPushButton { border: none; border-radius: 9px; background: %1; }")
                             .arg(qColour(Palette::libraryCanvas, context_.appearance).name(QColor::HexArgb)));
  new GlyphView(Glyph::xmark, {18, 18}, qColour(Palette::label, context_.appearance), remove_);
  // Only the model is told; the cell does not take itself down.
  connect(remove_, &QPushButton::clicked, this,
          [this] { context_.meeting.screenshots().removeScreenshotByPerson(imageID_); });
}

// May be called often: the spoken words and the button's place are renewed each time, but the
// image is loaded only on the first call or when the file changes. At a pixel ratio of 2 the
// loader is asked for 760 by 192.
void ScreenshotsSection::Thumbnail::refresh(const std::optional<std::filesystem::path>& file, double time) {
  const auto clock = ElapsedClock::panel(time);
  setAccessibleName(qText(context_.strings.fill(L10n::screenshotLineFormat, {A::text("time", clock)})));
  const auto removeSpoken = context_.strings.fill(L10n::screenshotRemoveSpokenFormat, {A::text("time", clock)});
  remove_->setAccessibleName(qText(removeSpoken));
  // Qualified because inside a widget the plain name would find QWidget's own setToolTip.
  MeetingDrawing::setToolTip(remove_, removeSpoken);
  remove_->move(width() - 4 - remove_->width(), 4);
  if (file == file_ && loaded_) return;
  file_ = file;
  // Set before the read ends, so a refresh in the meantime does not start a second one. A file
  // that could not be read is likewise not tried again while its path stays the same.
  loaded_ = true;
  // The old picture goes at once, so the cell never shows it for the new file.
  picture_ = {};
  if (!file) return;
  // Twice the cell's size covers screens of double density; the cell is at most half the window wide.
  ThumbnailLoader::load(*file, QSize(380, thumbnailHeight) * devicePixelRatioF(), this, [this, file](QImage image) {
    if (file != file_) return;  // the file changed while this one was read
    picture_ = std::move(image);
    update();
  });
}

void ScreenshotsSection::Thumbnail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The width may have changed since the last refresh, and no resize handler follows it. In a cell
  // 180 wide the button goes to x = 158. Moving it to where it already stands does nothing, so
  // this does not set off another repaint.
  remove_->move(width() - 4 - remove_->width(), 4);
  // Half the outline's width of 0.5, so the line lies wholly inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  QPainterPath shape;
  shape.addRoundedRect(box, 6, 6);
  // Cuts the rounded corners and whatever the expanded picture has beyond the cell: 1920 by 1080
  // in a cell of 180 by 96 becomes 180 by 101.25, and 5.25 is lost in height.
  painter.setClipPath(shape);
  if (picture_.isNull()) {
    painter.fillRect(rect(), qColour(Palette::libraryLaneGround, context_.appearance));
  } else {
    // Filled and cropped, the aspect kept.
    painter.drawImage(centredScaledIn(QSizeF(picture_.size()), QSizeF(size()), Qt::KeepAspectRatioByExpanding),
                      picture_);
  }
  // The outline runs along the clip's own edge, so with clipping still on its outer half would be
  // cut off.
  painter.setClipping(false);
  painter.setPen(QPen(qColour(Palette::libraryHairline, context_.appearance), 0.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
}

// Builds every part once; refresh later only shows, hides and fills them. The button row and the
// refusal card are both made here, and refresh shows one or the other.
ScreenshotsSection::ScreenshotsSection(MeetingViewContext context, MeetingActions actions, QWidget* parent)
    : QWidget(parent), context_(context), actions_(std::move(actions)) {
  const auto look = context_.appearance;
  const auto& strings = context_.strings;
  auto* column = columnOn(this, 6);

  grid_ = new QWidget(this);
  grid_->setObjectName("meeting.screenshots.thumbnails");
  grid_->setAccessibleName(qText(strings.words(L10n::sectionScreenshots)));
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(0, 0, 0, 0);
  gridLayout_->setSpacing(8);
  // Equal stretch keeps the two columns alike, and a lone screenshot in its half of the row.
  gridLayout_->setColumnStretch(0, 1);
  gridLayout_->setColumnStretch(1, 1);
  column->addWidget(grid_);
  grid_->hide();

  line_ = new ConfirmationLine(context_, false, this);
  column->addWidget(line_);
  line_->hide();

  buttonRow_ = new QWidget(this);
  auto* row = rowOn(buttonRow_, 8);
  take_ = new QPushButton(buttonRow_);
  take_->setObjectName("meeting.screenshot");
  take_->setFixedHeight(24);
  take_->setAccessibleName(qText(strings.words(L10n::screenshotTake)));
  MeetingDrawing::setToolTip(take_, strings.words(L10n::screenshotTooltip));
  take_->setStyleSheet(QString("QPushButton { background: %1; border: 0.5px solid %2; border-radius: 6px; }"
                               "QPushButton:pressed { background: %3; }")
                           .arg(qColour(Palette::lineButtonFill, look).name(QColor::HexArgb),
                                qColour(Palette::lineButtonBorder, look).name(QColor::HexArgb),
                                qColour(Palette::lineButtonPressed, look).name(QColor::HexArgb)));
  auto* takeLabel = rowOn(take_, 7, {8, 0, 8, 0});
  takeLabel->addStretch();
  takeLabel->addWidget(new GlyphView(Glyph::camera, {16, 16}, qColour(Palette::label, look), take_));
  auto* takeWords = plainLabel(take_, Typography::weighted(Typography::callout(), QFont::Medium), Palette::label, look);
  takeWords->setText(qText(strings.words(L10n::screenshotTake)));
  // Lets a click on the words reach the button beneath them.
  takeWords->setAttribute(Qt::WA_TransparentForMouseEvents);
  takeLabel->addWidget(takeWords);
  takeLabel->addStretch();
  row->addWidget(take_, 1);
  count_ = plainLabel(buttonRow_, Typography::callout(), Palette::cardSecondaryText, look, "meeting.screenshot.count");
  row->addWidget(count_);
  column->addWidget(buttonRow_);
  connect(take_, &QPushButton::clicked, this, [this] { actions_.takeScreenshot(); });

  auto* card = new RoundedGround(this);
  card->setLook({qColour(Palette::lineButtonFill, look), qColour(Palette::lineButtonBorder, look), 0.5, false, 7});
  refused_ = card;
  auto* cardColumn = columnOn(card, 6, {10, 8, 10, 8});
  auto* refusedWords =
      plainLabel(card, Typography::callout(), Palette::cardSecondaryText, look, "meeting.screenshot.refused");
  refusedWords->setText(qText(strings.words(L10n::screenshotRefused)));
  refusedWords->setWordWrap(true);
  cardColumn->addWidget(refusedWords);
  auto* settings = new QPushButton(qText(strings.words(L10n::accountApprovalAskAgain)), card);
  settings->setObjectName("meeting.screenshot.settings");
  settings->setFont(Typography::callout());
  cardColumn->addWidget(settings, 0, Qt::AlignLeft);
  column->addWidget(card);
  connect(settings, &QPushButton::clicked, this, [this] { actions_.openScreenSettings(); });
}

// Must follow each change of the model that should be seen here. An image without a time is shown
// as taken at 0.
void ScreenshotsSection::refresh(bool canScreenshot) {
  auto& meeting = context_.meeting;
  for (const auto& image : meeting.screenshots().images())
    shown_.take(image.id, [&] { return new Thumbnail(context_, image.id, grid_); })
        ->refresh(meeting.screenshots().screenshotURL(image), image.time ? image.time->value : 0);
  // Places run row by row: position 3 is row 1, column 1. When the first of three screenshots
  // goes, the third moves from row 1, column 0 to row 0, column 1, so a cell leaves its old place
  // before it is given the new one.
  shown_.settle([this](QWidget* thumbnail, int position) {
    gridLayout_->removeWidget(thumbnail);
    gridLayout_->addWidget(thumbnail, position / 2, position % 2);
  });
  showIf(grid_, !shown_.order().empty());

  const auto line = Facts::line(meeting, Facts::LinePlace::screenshots);
  if (line) line_->refresh(*line);
  showIf(line_, line.has_value());

  showIf(buttonRow_, canScreenshot);
  showIf(refused_, !canScreenshot);
  // Off while a screenshot is being taken, so a second click cannot ask for another.
  take_->setEnabled(!meeting.screenshots().isTakingScreenshot());
  const int kept_ = meeting.screenshots().screenshotsKept();
  // With none kept the label keeps its old words, but is hidden below.
  if (kept_ > 0) setTextIf(count_, context_.strings.fill(L10n::screenshotKeptFormat, {A::count("count", kept_)}));
  showIf(count_, kept_ > 0);
}

// The cells stay owned by the grid, their parent; callers must not delete them.
std::vector<ScreenshotsSection::Thumbnail*> ScreenshotsSection::thumbnails() const { return shown_.inOrder(); }

}  // namespace tallowmere::app

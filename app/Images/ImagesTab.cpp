/*
 * Shows the open record's images as a two-column grid and takes images dropped on it. The tab
 * observes the library; a change runs refresh(), which has the grid read the record anew and then
 * picks the empty page or the grid. In the grid, read() rebuilds the cells, layOut() places them,
 * loadPictures() finds their pictures, and paintEvent() draws from these stored results. Input
 * goes the other way: clicks and arrow keys change the selection in library_->media(), while
 * opening, revealing and removing go out through the callbacks in acts_.
 */
#include "app/Images/ImagesTab.hpp"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Images/ImageSpoken.hpp"
#include "app/Library/DragReading.hpp"
#include "app/Library/DropOutline.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "app/UI/VerticalScroll.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/Media/LibraryDrops.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/ImageSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

using Image = RecordingDetails::Image;
using TabArgument = L10n::Argument;

constexpr int tabInset = 16;
// Two cells of 129, the gap of 10 and two insets of 16 make 300, the width that sizeHint() asks
// for.
constexpr int tabCellWidest = 129;
constexpr int tabColumnGap = 10;
constexpr int tabRowGap = 10;
constexpr int tabGroupGap = 12;
constexpr int tabHeadingGap = 8;
constexpr int tabTextGap = 4;

QLabel* imagesTabLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
  auto* label = plainTextLabel(text, font, colour, parent);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

// ---- the tab

ImagesTab::ImagesTab(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
                     Acts acts, QWidget* parent, ThumbnailCache& cache)
    : QWidget(parent), library_(std::move(library)), strings_(strings), acts_(std::move(acts)) {
  setObjectName("library.images.tab");
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_);

  empty_ = new QWidget(pages_);
  empty_->setObjectName("library.images.empty");
  auto* emptyColumn = columnOn(empty_, 4, {tabInset, tabInset, tabInset, tabInset});
  const QColor secondary = qColour(Palette::librarySecondaryText, appearance);
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(imagesTabLabel(qWords(strings_, L10n::imagesEmpty), Typography::callout(), secondary, empty_));
  emptyColumn->addWidget(
      imagesTabLabel(qWords(strings_, L10n::imagesEmptyInvitation), Typography::subheadline(), secondary, empty_));
  emptyColumn->addStretch(1);
  empty_->setAccessibleName(qWords(strings_, L10n::imagesEmpty) + ' ' + qWords(strings_, L10n::imagesEmptyInvitation));

  scroller_ = verticalScroll(pages_);
  scroller_->setObjectName("library.images");
  // The grid starts as a child of the tab; setWidget() then hands it to the scroll area, while its
  // reference to the tab stays.
  grid_ = new ImagesGrid(*this, library_, strings_, appearance, acts_, cache);
  scroller_->setWidget(grid_);
  scroller_->setAccessibleName(qWords(strings_, L10n::factsPaneImages));
  pages_->addWidget(empty_);
  pages_->addWidget(scroller_);
  outline_ = new DropOutline(appearance, this);
  // Comes after the pages, the grid and the outline are made, since refresh() uses them. The
  // direct call fills the tab without waiting for a first change.
  observation_ = library_->changeNotifier().observe([this] { refresh(); });
  refresh();
}

// The focus flag lives in the library, which can outlive the tab, so it is cleared here in case
// the grid had the focus to the end.
ImagesTab::~ImagesTab() { library_->media().imagesViewFocused = false; }

// The grid has to read first, because the choice of page rests on its new cells.
void ImagesTab::refresh() {
  grid_->read();
  const bool none = grid_->cells().empty();
  pages_->setCurrentWidget(none ? empty_ : static_cast<QWidget*>(scroller_));
}

const std::vector<ImagesTab::Cell>& ImagesTab::cells() const { return grid_->cells(); }

std::unique_ptr<QMenu> ImagesTab::menuFor(const base::UUID& image) { return grid_->menuFor(image); }

void ImagesTab::dragEnterEvent(QDragEnterEvent* event) {
  const auto kinds = DragReading::kinds(event->mimeData());
  // The model is told of the drag before showOutline(), which reads the invitation that the model
  // holds.
  library_->media().drops->dragOver(kinds, LibraryDrops::ImagesView{});
  showOutline();
  if (library_->media().drops->accepts(kinds, LibraryDrops::ImagesView{})) event->acceptProposedAction();
}

// Asked again on each move; the model's state is left alone here, so the outline needs no update.
void ImagesTab::dragMoveEvent(QDragMoveEvent* event) {
  if (library_->media().drops->accepts(DragReading::kinds(event->mimeData()), LibraryDrops::ImagesView{}))
    event->acceptProposedAction();
  else
    event->ignore();
}

void ImagesTab::dragLeaveEvent(QDragLeaveEvent* event) {
  library_->media().drops->dragEnded();
  showOutline();
  event->accept();
}

// The model gets the images even when the list is empty, but the drop is accepted only when at
// least one was read. The outline is brought up to date after the model has dealt with the drop.
void ImagesTab::dropEvent(QDropEvent* event) {
  const auto images = DragReading::images(*event->mimeData());
  library_->media().drops->dropImages(images, LibraryDrops::ImagesView{});
  showOutline();
  if (!images.empty()) event->acceptProposedAction();
}

// The outline over the whole tab, naming the record the images go to, while the model invites it.
void ImagesTab::showOutline() {
  if (!std::holds_alternative<LibraryDrops::ImagesView>(library_->media().drops->invitation.get()))
    return outline_->hide();
  const auto& open = library_->open();
  // The word for an untitled record stands in both when no record is open and when its title is
  // empty.
  const std::string title = open && !open->title.empty() ? open->title : strings_.words(L10n::libraryUntitled);
  outline_->showOver(
      rect(), QString::fromStdString(strings_.fill(L10n::dropImageToFormat, {TabArgument::text("name", title)})));
}

// ---- the grid

ImagesGrid::ImagesGrid(ImagesTab& tab, std::shared_ptr<LibraryModel> library, const L10n::Strings& strings,
                       Appearance appearance, ImagesTab::Acts acts, ThumbnailCache& cache)
    : QWidget(&tab),
      tab_(tab),
      library_(std::move(library)),
      strings_(strings),
      appearance_(appearance),
      acts_(std::move(acts)),
      cache_(cache) {
  setObjectName("library.images.grid");
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(qWords(strings_, L10n::factsPaneImages));
  // Layouts ask heightForWidth() only of a widget whose size policy says that its height depends
  // on its width.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Rebuilds all that is shown from the library's present state. The cells are made first, since the
// steps at the end (forgetting, placing, loading) work on them; the new cells have no key or place
// until then.
void ImagesGrid::read() {
  const auto& open = library_->open();
  grid_ = ImageGrid::of(open ? open->images : std::vector<Image>{});
  missing_ = open ? open->missingImages : std::set<base::UUID>{};
  const auto& placed = library_->media().imagesPlaced.get();
  placedLine_ =
      placed ? QString::fromStdString(L10n::imagesPlacedLine(strings_, placed->placed, placed->later)) : QString();
  // The old cells are kept until the end of the read, because they hold the keys of images that
  // may be gone from the record.
  std::vector<ImagesTab::Cell> before = std::move(cells_);
  cells_.clear();
  const auto& selected = library_->media().selectedImages.get();
  // This order, placed before later, is the one layOut() counts on when it finds cells by index.
  for (const auto* group : {&grid_.placed, &grid_.later})
    for (const auto& image : *group) {
      ImagesTab::Cell cell;
      // Numbered by position across both groups: with three placed images, the first later one is
      // library.image.3. The identifier therefore moves to another image when an earlier one goes.
      cell.identifier = "library.image." + std::to_string(cells_.size());
      cell.image = image;
      cell.selected = selected.contains(image.id);
      cell.missing = missing_.contains(image.id);
      cell.words =
          QString::fromStdString(L10n::imageKind(strings_, image.kind) + strings_.words(L10n::libraryHeadingSeparator) +
                                 L10n::imageTime(strings_, image));
      if (const auto names = L10n::imageNamesRead(strings_, image)) cell.names = QString::fromStdString(*names);
      cells_.push_back(std::move(cell));
    }
  forgetRemoved(open ? std::optional(open->id) : std::nullopt, before);
  layOut(width(), false);
  // The new cells may need another height, so the layout around the grid has to ask for it again.
  updateGeometry();
  loadPictures();
  update();
}

// The cast is sound because layOut() with `keep` set changes no member; it only works out the
// height.
int ImagesGrid::heightForWidth(int width) const { return const_cast<ImagesGrid*>(this)->layOut(width, true); }

// The width fits two cells at their widest, but the height is the one for the present width.
QSize ImagesGrid::sizeHint() const {
  return {2 * tabCellWidest + tabColumnGap + 2 * tabInset, heightForWidth(width())};
}

void ImagesGrid::resizeEvent(QResizeEvent*) {
  layOut(width(), false);
  loadPictures();
}

// Places the headings and cells for `width`; answers the height they take. With `keep` only the
// height is worked out, the current places stay.
int ImagesGrid::layOut(int width, bool keep) {
  // Width 300 leaves 268 inside and cells of (268 - 10) / 2 = 129; width 200 leaves 168 and cells
  // of 79. A wider grid keeps 129, and the lower bound keeps cells at least 10 wide however narrow
  // the widget is.
  const int inner = std::max(2 * 10 + tabColumnGap, width - 2 * tabInset);
  const int cell = std::clamp((inner - tabColumnGap) / 2, 10, tabCellWidest);
  const QFontMetrics text(Typography::subheadline());
  const QFontMetrics heading(Typography::weighted(Typography::subheadline(), QFont::DemiBold));
  std::vector<Heading> headings;
  std::optional<QRect> hairline;
  int y = tabInset;
  QRect placedRect;
  if (!placedLine_.isEmpty()) {
    // Measured 20 narrower than the box and then made 20 higher, for the padding of 10 on each
    // side that paintEvent() takes off again.
    const QRect words = QFontMetrics(Typography::callout())
                            .boundingRect(QRect(0, 0, inner - 20, 10'000), Qt::TextWordWrap, placedLine_);
    placedRect = QRect(tabInset, y, inner, words.height() + 20);
    // QRect::bottom() is the last row inside the rectangle, so the next free one is a pixel
    // further down.
    y = placedRect.bottom() + 1 + tabGroupGap;
  }
  // Where the present group begins in cells_, which holds both groups in one run.
  std::size_t index = 0;
  bool first = true;
  for (const auto* group : {&grid_.placed, &grid_.later}) {
    if (group->empty()) continue;
    // The hairline stands between two groups, so it is left out when either of them is empty.
    if (!first) {
      hairline = QRect(tabInset, y, inner, 1);
      y += 1 + tabGroupGap;
    }
    first = false;
    const bool placed = group == &grid_.placed;
    const QString count = QString::fromStdString(strings_.number(std::int64_t(group->size())));
    const QString title =
        QString::fromStdString(strings_.fill(placed ? L10n::imagesGroupPlacedFormat : L10n::imagesGroupLaterFormat,
                                             {TabArgument::text("count", count.toStdString())}));
    headings.push_back({title, QRect(tabInset, y, inner, heading.height())});
    y += heading.height() + tabHeadingGap;
    // One turn places a row of two cells; with an odd count the last row has one. The taller cell
    // sets where the next row begins.
    for (std::size_t i = 0; i < group->size(); i += 2) {
      int rowHeight = 0;
      for (std::size_t c = 0; c < 2 && i + c < group->size(); ++c) {
        auto& shown = cells_[index + i + c];
        // Width over height: a cell 129 wide gets a picture 161 high for attendees and 81 high for
        // the other kinds.
        const double ratio = shown.image.kind == Image::Kind::attendees ? 0.8 : 1.6;
        const int pictureHeight = int(std::lround(cell / ratio));
        const int x = tabInset + int(c) * (cell + tabColumnGap);
        // The words take at most two lines, while the names below them get all the lines they
        // need.
        int height = pictureHeight + tabTextGap +
                     std::min(text.boundingRect(QRect(0, 0, cell, 10'000), Qt::TextWordWrap, shown.words).height(),
                              2 * text.lineSpacing());
        if (!shown.names.isEmpty())
          height += tabTextGap + text.boundingRect(QRect(0, 0, cell, 10'000), Qt::TextWordWrap, shown.names).height();
        // Places are written only in a real layout; a mere question about the height must not move
        // cells that are on the screen.
        if (!keep) {
          shown.rect = QRect(x, y, cell, height);
          shown.picture = QRect(x, y, cell, pictureHeight);
        }
        rowHeight = std::max(rowHeight, height);
      }
      y += rowHeight + tabRowGap;
    }
    index += group->size();
  }
  // After the last row `y` already includes a row gap, which is taken back before the bottom inset
  // is added. Without cells the height is 0.
  const int total = cells_.empty() ? 0 : y - tabRowGap + tabInset;
  if (!keep) {
    headings_ = std::move(headings);
    hairline_ = hairline;
    placedRect_ = placedRect;
  }
  return total;
}

// Finds a picture for each cell whose file is there: first among those already held, then in the
// cache, else by a load that reports back later. Only pictures found for present cells go into
// `kept`, so replacing pictures_ with it at the end lets go of the rest.
void ImagesGrid::loadPictures() {
  std::map<ThumbnailCache::Key, QImage> kept;
  // Based on the widest cell, not the present one, so a resize can go on using the same pictures.
  // At a screen scale of 2 this is 258 pixels.
  const int pixels = int(tabCellWidest * devicePixelRatioF());
  for (auto& cell : cells_) {
    if (cell.missing) continue;
    const auto file = library_->media().imageURL(cell.image.id);
    if (!file) continue;
    // Within one set of cells, as on a resize, a key is made again only when the image's path has
    // changed.
    if (!cell.key || cell.key->path.toStdString() != file->string()) cell.key = ThumbnailCache::keyOf(*file, pixels);
    const auto& key = *cell.key;
    if (const auto had = pictures_.find(key); had != pictures_.end()) {
      kept[key] = had->second;
      continue;
    }
    if (QImage found = cache_.find(key); !found.isNull()) {
      kept[key] = found;
      continue;
    }
    // The cells may have been rebuilt by the time the picture arrives, so the callback carries the
    // key and looks for a cell that has it, instead of holding on to this cell.
    cache_.load(key, this, [this, key](const QImage& picture) {
      // A picture of a file no cell shows any more is not kept here.
      for (const auto& shown : cells_)
        if (shown.key == key) {
          pictures_[key] = picture;
          update();
          return;
        }
    });
  }
  pictures_ = std::move(kept);
}

// Drops from the cache the pictures of images that left the record while it stayed open. Old cells
// are matched by image id; one without a key, such as a missing image, never asked for a picture
// and is skipped.
void ImagesGrid::forgetRemoved(const std::optional<base::UUID>& record, const std::vector<ImagesTab::Cell>& before) {
  // Another record opened: its images were not removed, and the cache may keep them.
  const bool same = record && record == record_;
  // Stored before the early return, so that the next read compares with the record shown now.
  record_ = record;
  if (!same) return;
  for (const auto& old : before) {
    const bool kept =
        std::any_of(cells_.begin(), cells_.end(), [&](const auto& cell) { return cell.image.id == old.image.id; });
    if (!kept && old.key) cache_.forget(std::filesystem::path(old.key->path.toStdString()));
  }
}

void ImagesGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto colour = [&](const PaletteColour& c) { return qColour(c, appearance_); };
  if (!placedLine_.isEmpty()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(Palette::libraryWell));
    painter.drawRoundedRect(placedRect_, 7, 7);
    painter.setPen(colour(Palette::label));
    painter.setFont(Typography::callout());
    painter.drawText(placedRect_.adjusted(10, 10, -10, -10), Qt::TextWordWrap, placedLine_);
  }
  painter.setFont(Typography::weighted(Typography::subheadline(), QFont::DemiBold));
  painter.setPen(colour(Palette::librarySecondaryText));
  for (const auto& heading : headings_) painter.drawText(heading.rect, Qt::AlignLeft | Qt::AlignVCenter, heading.text);
  if (hairline_)
    painter.fillRect(QRectF(hairline_->x(), hairline_->y(), hairline_->width(), 0.5), colour(Palette::libraryHairline));
  const QFont words = Typography::subheadline();
  QColor ground = colour(Palette::separator);
  ground.setAlphaF(ground.alphaF() * 0.35f);
  for (const auto& cell : cells_) {
    if (cell.selected) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour(Palette::libraryChosenRow));
      // The ground of a chosen cell reaches 4 pixels beyond it on each side; with gaps of 10, two
      // chosen neighbours still keep 2 pixels between them.
      painter.drawRoundedRect(cell.rect.adjusted(-4, -4, 4, 4), 7, 7);
    }
    QPainterPath clip;
    clip.addRoundedRect(cell.picture, 6, 6);
    // The state is saved before the clip is set, so that restore() lifts the clip again for the
    // border and the words.
    painter.save();
    painter.setClipPath(clip);
    painter.fillRect(cell.picture, ground);
    const auto picture = cell.key ? pictures_.find(*cell.key) : pictures_.end();
    if (cell.missing) {
      painter.setPen(colour(Palette::librarySecondaryText));
      painter.setFont(words);
      painter.drawText(cell.picture.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                       qWords(strings_, L10n::imagesMissing));
    } else if (picture != pictures_.end() && !picture->second.isNull()) {
      // The picture covers the field and the clip cuts off the rest: one of 200 by 100 in a field
      // of 129 by 81 is drawn 162 by 81, with 16.5 cut on the left and on the right.
      const QSizeF covering =
          QSizeF(picture->second.size()).scaled(QSizeF(cell.picture.size()), Qt::KeepAspectRatioByExpanding);
      // QRect::center() is a whole pixel: for a field 129 wide starting at 0 it gives 64, and the
      // added half makes the true middle, 64.5.
      const QPointF corner(cell.picture.center().x() + 0.5 - covering.width() / 2,
                           cell.picture.center().y() + 0.5 - covering.height() / 2);
      painter.drawImage(QRectF(corner, covering), picture->second);
    }
    painter.restore();
    painter.setPen(QPen(colour(Palette::separator), 0.5));
    painter.setBrush(Qt::NoBrush);
    // A pen 0.5 wide is centred on its path, so moving the path in by 0.25 keeps the whole line
    // within the picture's edge.
    painter.drawRoundedRect(QRectF(cell.picture).adjusted(0.25, 0.25, -0.25, -0.25), 6, 6);
    painter.setFont(words);
    painter.setPen(colour(cell.selected ? Palette::libraryChosenRowWords : Palette::librarySecondaryText));
    // Takes up the room that layOut() reserved under the picture. Words and names share this
    // rectangle, the words from its top and the names from its bottom.
    const QRect below(cell.rect.x(), cell.picture.bottom() + 1 + tabTextGap, cell.rect.width(),
                      cell.rect.bottom() - cell.picture.bottom() - tabTextGap);
    painter.drawText(below, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, cell.words);
    if (!cell.names.isEmpty()) {
      painter.setPen(colour(cell.selected ? Palette::libraryChosenRowSecondary : Palette::librarySecondaryText));
      painter.drawText(below, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignBottom, cell.names);
    }
  }
}

// Covers the picture and the words below it. The gaps between cells belong to none and give null,
// and the pointer holds only until read() rebuilds the cells.
const ImagesTab::Cell* ImagesGrid::cellAt(QPoint point) const {
  for (const auto& cell : cells_)
    if (cell.rect.contains(point)) return &cell;
  return nullptr;
}

void ImagesGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  const auto* cell = cellAt(event->position().toPoint());
  if (!cell) return;
  // Copied, because a change in the library leads to read(), which replaces the cells that `cell`
  // points into.
  const base::UUID id = cell->image.id;
  // Ctrl wins over Shift.
  if (event->modifiers() & Qt::ControlModifier)
    library_->media().toggleImage(id);
  else if (event->modifiers() & Qt::ShiftModifier)
    library_->media().extendImages(id);
  else
    library_->media().clickImage(id);
}

// Describes each cell as a button for screen readers, since the cells are painted and are no
// widgets of their own. A missing image gets no action to open it, but it can still be pressed and
// removed.
std::vector<AccessiblePart> ImagesGrid::accessibleParts() const {
  std::vector<AccessiblePart> parts;
  for (const auto& cell : cells_) {
    AccessiblePart part;
    part.role = QAccessible::Button;
    part.name = QString::fromStdString(imageSpokenWords(strings_, cell.image, cell.missing));
    part.rect = cell.rect;
    part.selected = cell.selected;
    // The actions hold the id and the grid, not the cell, so they still name the right image after
    // cells_ has been rebuilt.
    const base::UUID id = cell.image.id;
    auto* grid = const_cast<ImagesGrid*>(this);
    part.actions.push_back(
        {QAccessibleActionInterface::pressAction(), [grid, id] { grid->library_->media().clickImage(id); }});
    if (!cell.missing) part.actions.push_back({qWords(strings_, L10n::imagesOpen), [grid, id] { grid->open({id}); }});
    part.actions.push_back({qWords(strings_, L10n::imagesRemove), [grid, id] {
                              if (grid->acts_.removeImage) grid->acts_.removeImage(id);
                            }});
    parts.push_back(std::move(part));
  }
  return parts;
}

// Qt sends the second press of a double click as this event, so it is first handled as a press.
// With Ctrl or Shift it stays a change of the selection, and two quick Ctrl clicks toggle twice
// without opening anything.
void ImagesGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  mousePressEvent(event);
  if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
  const auto* cell = cellAt(event->position().toPoint());
  if (cell && !cell->missing) open({cell->image.id});
}

// Answers whether the key was used; keyPressEvent() passes an unused one on to QWidget.
bool ImagesGrid::key(int key, Qt::KeyboardModifiers) {
  const auto steps = std::map<int, ImageGrid::Step>{{Qt::Key_Left, ImageGrid::Step::left},
                                                    {Qt::Key_Right, ImageGrid::Step::right},
                                                    {Qt::Key_Up, ImageGrid::Step::up},
                                                    {Qt::Key_Down, ImageGrid::Step::down}};
  if (const auto step = steps.find(key); step != steps.end()) {
    if (cells_.empty()) return false;
    // At the edge of the grid there may be no image to go to. The key still counts as used, so it
    // does not travel on to a parent.
    if (const auto to = grid_.step(library_->media().selectedImage.get(), step->second))
      library_->media().clickImage(*to);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Return opens the one focused image, even when several are chosen; Delete below takes all the
    // chosen ones.
    const auto& focused = library_->media().selectedImage.get();
    if (!focused || missing_.contains(*focused)) return false;
    open({*focused});
    return true;
  }
  if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
    const auto chosen = library_->media().chosenImages();
    if (chosen.empty()) return false;
    remove(chosen);
    return true;
  }
  return false;
}

void ImagesGrid::keyPressEvent(QKeyEvent* event) {
  if (!key(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

// The flag tells the rest of the library whether the images have the keyboard; it is set and
// cleared in pairs with focusOutEvent().
void ImagesGrid::focusInEvent(QFocusEvent* event) {
  library_->media().imagesViewFocused = true;
  QWidget::focusInEvent(event);
}

void ImagesGrid::focusOutEvent(QFocusEvent* event) {
  library_->media().imagesViewFocused = false;
  QWidget::focusOutEvent(event);
}

// Callbacks in acts_ may be unset, so they are tested before a call here and in the other places
// that use them.
void ImagesGrid::open(const std::vector<base::UUID>& ids) {
  if (acts_.open && !ids.empty()) acts_.open(ids);
}

// One image goes through removeImage and several through removeImages, which gets a set of ids and
// so neither their order nor duplicates.
void ImagesGrid::remove(const std::vector<RecordingDetails::Image>& chosen) {
  if (chosen.size() == 1) {
    if (acts_.removeImage) acts_.removeImage(chosen.front().id);
    return;
  }
  std::set<base::UUID> ids;
  for (const auto& image : chosen) ids.insert(image.id);
  if (acts_.removeImages) acts_.removeImages(ids);
}

// An image that no cell shows gives a menu without entries. The entries copy the ids, files and
// images they need, since cells_ can be rebuilt while the menu is open.
std::unique_ptr<QMenu> ImagesGrid::menuFor(const base::UUID& id) {
  auto menu = std::make_unique<QMenu>();
  const auto found = std::find_if(cells_.begin(), cells_.end(), [&](const auto& cell) { return cell.image.id == id; });
  if (found == cells_.end()) return menu;
  const auto chosen = library_->media().chosenImages();
  // The menu is for the whole selection only when the image asked for is part of it. For an image
  // outside the selection it is for that image alone, and the selection stays as it is.
  const bool several =
      chosen.size() > 1 && std::any_of(chosen.begin(), chosen.end(), [&](const auto& image) { return image.id == id; });
  const auto add = [&](L10n::Key words, const char* name, std::function<void()> act, bool enabled = true) {
    QAction* action = menu->addAction(qWords(strings_, words));
    action->setObjectName(name);
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, this, std::move(act));
  };
  if (several) {
    std::vector<base::UUID> present;
    std::vector<std::filesystem::path> files;
    // Missing images are left out of opening and showing but not of removing: with three chosen
    // and one missing, two are opened, while the title counts three and all three are removed.
    for (const auto& image : chosen) {
      if (missing_.contains(image.id)) continue;
      present.push_back(image.id);
      if (const auto file = library_->media().imageURL(image.id)) files.push_back(*file);
    }
    // Disabled when every chosen image is missing, as there is nothing to open.
    add(
        L10n::imagesOpen, "library.images.open", [this, present] { open(present); }, !present.empty());
    add(
        L10n::imagesShowInFinder, "library.images.showInFinder",
        [this, files] {
          if (acts_.reveal && !files.empty()) acts_.reveal(files);
        },
        !present.empty());
    menu->addSeparator();
    QAction* removeMany = menu->addAction(QString::fromStdString(
        strings_.fill(L10n::imagesRemoveManyTitleFormat, {TabArgument::count("count", std::int64_t(chosen.size()))})));
    removeMany->setObjectName("library.images.removeMany");
    connect(removeMany, &QAction::triggered, this, [this, chosen] { remove(chosen); });
    return menu;
  }
  const Image& image = found->image;
  if (!found->missing) {
    add(L10n::imagesOpen, "library.images.open", [this, id] { open({id}); });
    add(L10n::imagesShowInFinder, "library.images.showInFinder", [this, id] {
      // The file is looked up when the entry is chosen, not when the menu is made, so a file that
      // has gone by then is passed over.
      if (const auto file = library_->media().imageURL(id); file && acts_.reveal) acts_.reveal({*file});
    });
    add(
        L10n::imagesReadNames, "library.images.readNames", [this, id] { library_->media().readNames(id); },
        library_->media().acceptsScreenshot());
    // Offered only for an image that has a time.
    if (image.time)
      add(L10n::imagesMoveToAddedLater, "library.images.moveToAddedLater",
          [this, id] { library_->media().moveToAddedLater(id); });
    menu->addSeparator();
  }
  // Stands outside the check for a missing file, so that an image without its file can still be
  // taken out of the record.
  add(L10n::imagesRemove, "library.images.remove", [this, image] { remove({image}); });
  return menu;
}

void ImagesGrid::contextMenuEvent(QContextMenuEvent* event) {
  const auto* cell = cellAt(event->pos());
  if (!cell) return;
  auto menu = menuFor(cell->image.id);
  // exec() returns once the menu has closed, so the local pointer keeps it alive just long enough.
  menu->exec(event->globalPos());
}

}  // namespace tallowmere::app

#pragma once

#include <QRect>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Images/ThumbnailCache.hpp"
#include "app/UI/PaintedAccessibility.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Library/ImageGrid.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class DropOutline;
class ImagesGrid;

// The images of the open record as a scrolling grid of painted cells in two groups: those placed
// in the transcript at a moment of the recording, then those added later; an empty state that
// invites a drop when there are none. Cells are chosen with a click, Ctrl-click (one in or out),
// Shift-click (a run) and the arrows (through the grid as shown); Return opens the chosen image,
// Delete and Backspace ask to remove the chosen ones; a right click offers the same and more.
// Images dropped anywhere on the tab are placed by their time (through the library's drag model),
// a dashed outline saying so while they are dragged over it. It draws the library model's
// open record and selection and asks the program, through `Acts`, for what goes beyond the model.
// Main thread only.
class ImagesTab final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Images/tests/ImagesTabParts.hpp).
  friend class ImagesTabParts;

 public:
  struct Acts {
    // Shows the images, in that order, in one viewer.
    std::function<void(const std::vector<base::UUID>&)> open;
    // Ask the person first.
    std::function<void(const base::UUID&)> removeImage;
    std::function<void(const std::set<base::UUID>&)> removeImages;
    // Shows the files in the file manager, in one call.
    std::function<void(const std::vector<std::filesystem::path>&)> reveal;
  };

  // A cell as laid out: its identifier ("library.image." and its place counted from 0), the
  // image, and its rectangle in the grid's coordinates.
  struct Cell {
    std::string identifier;
    RecordingDetails::Image image;
    QRect rect;
    QRect picture;
    bool selected = false;
    bool missing = false;
    std::optional<ThumbnailCache::Key> key;
    QString words;
    QString names;
  };

  ImagesTab(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance, Acts acts,
            QWidget* parent = nullptr, ThumbnailCache& cache = ThumbnailCache::shared());
  ~ImagesTab() override;

  // Reads the open record and the selection again (after a notice of the model).
  void refresh();

  ImagesGrid& grid() const { return *grid_; }
  QScrollArea& scroller() const { return *scroller_; }
  const std::vector<Cell>& cells() const;
  // The context menu of a cell (made afresh each time): the menu for the chosen images when the
  // cell is one of several chosen, else for the cell's image alone.
  std::unique_ptr<QMenu> menuFor(const base::UUID& image);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::shared_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Acts acts_;
  QStackedWidget* pages_ = nullptr;
  QWidget* empty_ = nullptr;
  QScrollArea* scroller_ = nullptr;
  ImagesGrid* grid_ = nullptr;
  DropOutline* outline_ = nullptr;
  base::Observation observation_;

  void showOutline();
};

// The painted grid inside the tab's scroll area; it takes the keyboard.
class ImagesGrid final : public QWidget, public PaintedAccessibility {
  Q_OBJECT

 public:
  ImagesGrid(ImagesTab& tab, std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
             ImagesTab::Acts acts, ThumbnailCache& cache);

  void read();
  const std::vector<ImagesTab::Cell>& cells() const { return cells_; }
  // The cell under the point, if any.
  const ImagesTab::Cell* cellAt(QPoint point) const;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  std::unique_ptr<QMenu> menuFor(const base::UUID& image);
  // The keys of the grid; true when taken.
  bool key(int key, Qt::KeyboardModifiers modifiers);
  // One element per cell: its kind and moment (or that its file is missing), chosen by the default
  // action, opened and removed by named ones.
  std::vector<AccessiblePart> accessibleParts() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Heading {
    QString text;
    QRect rect;
  };
  int layOut(int width, bool keep);
  void loadPictures();
  // Lets the cache go of the pictures of images the shown record no longer has.
  void forgetRemoved(const std::optional<base::UUID>& record, const std::vector<ImagesTab::Cell>& before);
  void open(const std::vector<base::UUID>& ids);
  void remove(const std::vector<RecordingDetails::Image>& chosen);

  ImagesTab& tab_;
  std::shared_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  ImagesTab::Acts acts_;
  ThumbnailCache& cache_;
  ImageGrid grid_;
  std::set<base::UUID> missing_;
  std::vector<ImagesTab::Cell> cells_;
  std::vector<Heading> headings_;
  std::optional<QRect> hairline_;
  QString placedLine_;
  QRect placedRect_;
  std::map<ThumbnailCache::Key, QImage> pictures_;
  std::optional<base::UUID> record_;  // the record whose images the cells show
};

}  // namespace tallowmere::app

#pragma once

#include <QWidget>
#include <memory>

#include "app/UI/PaintedAccessibility.hpp"
#include "base/ChangeNotifier.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class FileDialogs;

// The band that takes a screenshot of a meeting's attendee list for the open record: dropped on
// it, or chosen in the desktop's image chooser after a click, Space or Return. The library model
// reads the names, adds them as attendees and keeps the image. The band is drawn with a dashed
// outline (5 on, 4 off), solid and filled while an image is dragged over it; its words change
// only then, and the reading's progress and outcome are its accessible value. A chosen
// file is read on a worker, and only a regular file under the drop's size cap. Main thread only.
class ScreenshotTarget final : public QWidget, public PaintedAccessibility {
  Q_OBJECT

 public:
  static constexpr double dashOn = 5;
  static constexpr double dashOff = 4;

  ScreenshotTarget(std::shared_ptr<LibraryModel> library, FileDialogs& dialogs, const L10n::Strings& strings,
                   Appearance appearance, QWidget* parent = nullptr);

  // Opens the image chooser and hands a chosen image to the model.
  void chooseFile();
  // What the band says now, and the reading's state as a screen reader hears it.
  QString face() const;
  QString stateWords() const;
  QSize sizeHint() const override;
  // A button named by the band, valued by the reading's state, hinting at what a press does.
  std::optional<AccessiblePart> accessibleSelf() const override;

 signals:
  // Told once a chosen file was read and handed over (or refused); for tests.
  void fileHandled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void follow();

  std::shared_ptr<LibraryModel> library_;
  FileDialogs& dialogs_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  bool pressed_ = false;
  base::Observation observation_;
};

}  // namespace tallowmere::app

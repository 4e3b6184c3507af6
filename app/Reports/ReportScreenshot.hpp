#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace tallowmere::app::reports {

// The program's top-level windows, most recently activated first. Qt tells no stacking order, so
// the order is kept from the activations the window system reports; a window never activated
// comes after every activated one. Install once on the application, early.
class WindowOrder final : public QObject {
 public:
  explicit WindowOrder(QObject* parent = nullptr);
  // Watches the application's events from now on.
  void install();
  std::vector<QWidget*> frontToBack() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QPointer<QWidget>> activated_;
};

// A picture of one of the program's own windows, never of the screen. The window system draws the
// title bar, so the picture is the window's content.
namespace ReportScreenshot {

// The first window, front to back, that is visible, not minimised, a titled window (not a popup,
// tool tip, splash or frameless window), not a sheet (a dialog over another window), has content
// and a width, is not the drag source window of debug builds, is not `excluding`, and that
// `excluded`, when set, does not leave out.
QWidget* target(const std::vector<QWidget*>& frontToBack, const QWidget* excluding,
                const std::function<bool(const QWidget&)>& excluded);
// The window's content as PNG bytes; none when it cannot be drawn or encoded.
std::optional<QByteArray> png(QWidget& window);

}  // namespace ReportScreenshot

}  // namespace tallowmere::app::reports

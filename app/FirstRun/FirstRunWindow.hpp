#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/ChangeNotifier.hpp"
#include "core/Consent/ConsentModel.hpp"

class QLabel;

namespace tallowmere {
class AppModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The window in which the person accepts the current terms of use and privacy policy; until they
// do, no recording starts. Made once and kept: closing hides it, a later show brings the same
// window back, placed again, its words following the current consent. Agreeing records the
// acceptance and closes the window; Escape or the close button close it and record nothing.
// Every close runs `closed`. Main thread only.
class FirstRunWindow : public QWidget {
  Q_OBJECT

 public:
  struct Words {
    std::function<QString(std::string_view key)> of;
    // The line that tells the terms changed since the person accepted them on that day.
    std::function<QString(ConsentModel::Date acceptedOn)> changedSince;
  };

  FirstRunWindow(std::shared_ptr<AppModel> model, Words words, std::string site,
                 std::function<void(const std::string& address)> openAddress);
  ~FirstRunWindow() override;

  // Beside the panel when its frame is given, else centred; always on screen.
  void showNear(std::optional<QRect> panel);

 signals:
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void agree();
  void showConsent();

  std::shared_ptr<AppModel> model_;
  Words words_;
  QLabel* changed_ = nullptr;
  base::Observation consentWatch_;
};

}  // namespace tallowmere::app

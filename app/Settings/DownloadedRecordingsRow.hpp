#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/Settings/SettingsActions.hpp"
#include "app/Settings/SettingsKit.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app::settings {

// How much space the recordings downloaded from the service take here, and a button that removes
// them. The amount is measured each time the row is shown; measuring and removing run off the main
// thread. After a removal the freed amount shows for 8 seconds, then the note returns.
class DownloadedRecordingsRow : public QWidget {
 public:
  static constexpr int confirmationMilliseconds = 8000;

  DownloadedRecordingsRow(const Look& look, SettingsActions actions, QWidget* parent = nullptr);
  ~DownloadedRecordingsRow() override;

  void measure();
  std::int64_t bytes() const { return bytes_; }
  const std::optional<std::int64_t>& removed() const { return removed_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void remove();
  void redraw();

  Look look_;
  SettingsActions actions_;
  QLabel* amount_;
  QPushButton* remove_;
  QLabel* note_;
  QLabel* mark_;
  QTimer confirmation_;
  std::int64_t bytes_ = 0;
  std::optional<std::int64_t> removed_;
  bool removing_ = false;
  // Answers that arrive after the row is gone go nowhere.
  std::shared_ptr<DownloadedRecordingsRow*> self_;
};

}  // namespace tallowmere::app::settings

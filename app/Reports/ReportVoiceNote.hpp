#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "app/Reports/ReportActions.hpp"
#include "app/Reports/ReportKit.hpp"
#include "app/Reports/ReportPlayer.hpp"
#include "core/Reports/ReportDraftModel.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app {
class LevelMeter;
}

namespace tallowmere::app::reports {

// The spoken description's box: record, the running recording's clock and level, the recorded
// note with play, record again and remove, and the lines for a refused or failed microphone, a
// silent or unprepared note and a meeting being recorded. While recording only the clock and
// the meter change, and only when their values do.
class ReportVoiceNote final : public QWidget {
 public:
  ReportVoiceNote(std::shared_ptr<ReportDraftModel> model, ReportActions actions, const Look& look,
                  ReportPlayer::MakeSink makeSink, QWidget* parent = nullptr);
  void refresh();
  ReportPlayer& player() { return *player_; }
  // The running recording's clock and meter, each set only when its shown value changes: the
  // draft model's ten beats a second land here.
  void showRecording(const ReportDraftModel::Recording& recording);

 private:
  QWidget* recorderLine(const QString& words, const QString& button, const char* buttonName,
                        std::function<void()> action, QLabel** label = nullptr);
  void showPlayer();

  std::shared_ptr<ReportDraftModel> model_;
  ReportActions actions_;
  Look look_;
  ReportPlayer* player_;
  std::optional<ReportDraftModel::Recorder> shown_;
  QWidget* idle_;
  QWidget* recording_;
  QLabel* recordingTime_;
  LevelMeter* level_;
  QWidget* recorded_;
  QPushButton* play_;
  QLabel* recordedTime_;
  QLabel* limit_;
  QWidget* silent_;
  QLabel* unprepared_;
  QWidget* refused_;
  QWidget* failed_;
  QWidget* meeting_;
  std::int64_t shownSeconds_ = -1;
};

}  // namespace tallowmere::app::reports

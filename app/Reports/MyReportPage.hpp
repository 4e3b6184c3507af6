#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "app/Reports/MyReportsPlayer.hpp"
#include "app/Reports/ReportKit.hpp"
#include "base/UUID.hpp"
#include "core/Service/ReportRecords.hpp"

class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tallowmere {
class MyReportsModel;
}

namespace tallowmere::app::reports {

class FieldTextMirror;

// The four actions the My Reports window hands to its list and page.
struct MyReportsActions {
  std::function<void()> reportBug;
  std::function<void()> openAccount;
  std::function<void()> whatsNew;
  std::function<void()> updateNow;
};

// The pictures of the open report, each decoded once from the bytes the model fetched, scaled to
// its thumbnail (two pixels per point) after its header was checked against the pixel limit, and
// kept under its attachment id until another report opens.
class ReportPagePictures {
 public:
  const QPixmap* picture(const base::UUID& id, const base::Bytes* bytes);
  void forgetAll() { pictures_.clear(); }
  int decoded() const { return decoded_; }

 private:
  std::map<base::UUID, QPixmap> pictures_;
  int decoded_ = 0;
};

// The page of one sent report: heading, status box with the fix, what was sent (text, spoken
// description, pictures), the conversation with the reply field, the history and the withdraw
// question. It draws the page value and the model's flags; a new value of the page rebuilds it,
// a change of the flags only updates them. Main thread only.
class MyReportPage final : public QWidget {
  // The tests' way to its parts (app/Reports/tests/ReportViewParts.hpp).
  friend class MyReportPageParts;

 public:
  MyReportPage(std::shared_ptr<MyReportsModel> model, MyReportsActions actions, const Look& look,
               ReportPagePictures& pictures, MyReportsPlayer& player, QWidget* parent = nullptr);
  ~MyReportPage() override;
  // Rebuilds from the page when its value changed; updates the reply field and the flags always.
  void refresh();
  void askToWithdraw();

 private:
  void rebuild(const ReportDetail& detail);
  QWidget* headingSection(const ReportDetail& detail);
  QWidget* statusBox(const ReportDetail& detail);
  QWidget* sentSection(const ReportDetail& detail);
  QWidget* conversation(const ReportDetail& detail);
  QWidget* history(const ReportDetail& detail);
  QWidget* withdrawSection();
  QWidget* message(const ReportMessage& message);

  std::shared_ptr<MyReportsModel> model_;
  MyReportsActions actions_;
  Look look_;
  ReportPagePictures& pictures_;
  MyReportsPlayer& player_;
  QVBoxLayout* column_ = nullptr;
  std::optional<ReportDetail> shown_;
  std::size_t shownPictures_ = 0;
  bool shownRecording_ = false;
  QPlainTextEdit* field_ = nullptr;
  QPushButton* send_ = nullptr;
  QLabel* messageFailed_ = nullptr;
  QLabel* withdrawFailed_ = nullptr;
  QPushButton* play_ = nullptr;
  QDialog* question_ = nullptr;
  FieldTextMirror* fieldText_ = nullptr;
};

}  // namespace tallowmere::app::reports

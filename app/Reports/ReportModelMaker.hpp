#pragma once

#include <memory>

namespace tallowmere {
class MyReportsModel;
class ReportDraftModel;
class ReportSender;
}  // namespace tallowmere

namespace tallowmere::app::reports {

// Where the report windows get their models: a new draft model (which loads the kept draft or
// starts one) for each new report window, a new My Reports model for each new My Reports window.
class ReportModelMaker {
 public:
  virtual ~ReportModelMaker() = default;
  virtual std::shared_ptr<ReportDraftModel> makeReportDraftModel() = 0;
  virtual std::shared_ptr<MyReportsModel> makeMyReportsModel() = 0;
  // The one sender of the run: the draft model reads its phases without being told of their
  // changes, so the window listens to the sender too.
  virtual std::shared_ptr<ReportSender> reportSender() = 0;
};

}  // namespace tallowmere::app::reports

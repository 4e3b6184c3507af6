#pragma once

#include "core/Reports/ReportDraftModel.hpp"

namespace tallowmere {

// What tests change in a report draft that the program never does; the draft names this class its
// friend, so that its public face is what the program uses.
class ReportDraftModelProbe {
 public:
  explicit ReportDraftModelProbe(ReportDraftModel& model) : model_(model) {}
  // Off: a sent report's answer is asked for only when the test polls, never on the draft's own timer.
  void setPollsOnItsOwn(bool on) { model_.pollsOnItsOwn_ = on; }

 private:
  ReportDraftModel& model_;
};

inline ReportDraftModelProbe probeOf(ReportDraftModel& model) { return ReportDraftModelProbe(model); }

}  // namespace tallowmere

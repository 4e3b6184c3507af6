#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "app/Sharing/ShareDates.hpp"
#include "app/Sharing/SharingSheet.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Service/ServiceSharing.hpp"

class QLabel;

namespace tallowmere::app {

class EveryMeetingAnswer;
class SheetSlot;

// The sharing block in the facts of the person selected on the people screen: where every-meeting
// sharing with them stands, how many records went each way, and the acts that fit (pause, resume,
// stop through the stop sheet, ask again or another way, cancel an ask); their verified ask is
// answered in place. A pause, resume or cancel that fails shows a line until the next one; the
// buttons stay enabled meanwhile. The host makes the block again when the agreement changes.
class SharingFactsGroup final : public QWidget {
 public:
  struct Partner {
    base::UUID personID;
    std::string name;
    SharingAgreement agreement;
  };
  struct Acts {
    // A change of the agreement; the stop sheet's stop names the person, the block's own do not.
    std::function<void(const base::UUID& agreementID, const SharingChange& change,
                       const std::optional<base::UUID>& personID, SharingDone done)>
        change{};
    std::function<void(const base::UUID& personID)> askEveryMeeting{};
    std::function<void(const base::UUID& agreementID, SharingDone done)> notNow{};
    std::function<void(const base::UUID& agreementID, SharingDone done)> agree{};
  };

  SharingFactsGroup(Partner partner, const L10n::Strings& strings, const ShareDates& dates, Appearance appearance,
                    Acts acts, SheetSlot& sheets, QWidget* parent = nullptr);

  QPushButton* button(const char* identifier) const;
  QLabel& failureLine() const { return *failure_; }
  EveryMeetingAnswer* answer() const { return answer_; }

 private:
  void change(const SharingChange& change);
  void openStopSheet();

  Partner partner_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  Acts acts_;
  SheetSlot& sheets_;
  EveryMeetingAnswer* answer_ = nullptr;
  QLabel* failure_;
};

}  // namespace tallowmere::app

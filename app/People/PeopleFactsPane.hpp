#pragma once

#include <QScrollArea>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "app/People/PeopleActions.hpp"
#include "base/ChangeNotifier.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Library/SharingPartner.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/People/PersonEntry.hpp"
#include "core/People/SeriesEntry.hpp"
#include "core/Store/People/PeopleActOutcome.hpp"

namespace tallowmere {
class PeopleModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The facts column while the people or series screen is shown: several selected people (two or
// more listed), else the one selected person, else the selected series, else the line that nothing
// is chosen. Made anew only when what it shows changed.
class PeopleFactsPane final : public QScrollArea {
  Q_OBJECT

 public:
  PeopleFactsPane(PeopleModel& model, PeopleActions actions, const L10n::Strings& strings, Appearance appearance,
                  QWidget* parent = nullptr);

  // Shows the facts of what is selected on that screen.
  void showFacts(LibraryScreen screen);

  // Where the window shares: the selected person's sharing partner, and the sharing block made
  // from it, shown under the person's facts.
  struct Sharing {
    std::function<std::optional<SharingPartner>(const base::UUID& personID)> partner;
    std::function<QWidget*(const SharingPartner& partner)> facts;
  };
  void setSharing(Sharing sharing) { sharing_ = std::move(sharing); }

 private:
  struct Nothing {
    bool operator==(const Nothing&) const = default;
  };
  using Shown = std::variant<Nothing, std::vector<PersonEntry>, PersonEntry, SeriesEntry>;
  struct Facts {
    Shown shown;
    std::optional<PersonActBlock> block;  // of the person or the first blocked of the selection
    std::int64_t peopleCount = 0;
    std::optional<SharingPartner> partner;  // of the one selected person
    bool operator==(const Facts&) const = default;
  };
  Facts read(LibraryScreen screen) const;
  void openMergeInto(const PersonEntry& person, const QRect& anchor);

  PeopleModel& model_;
  PeopleActions actions_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  std::optional<Facts> shown_;
  Sharing sharing_;
};

}  // namespace tallowmere::app

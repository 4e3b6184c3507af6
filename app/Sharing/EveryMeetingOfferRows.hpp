#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QVBoxLayout;

namespace tallowmere::app {

// In the record's facts: one row for each sharing partner to whom every-meeting sharing can be
// offered for the record, their name and a link that asks them; no partners, no rows.
class EveryMeetingOfferRows final : public QWidget {
 public:
  struct Partner {
    base::UUID personID{};
    std::string name{};
    bool operator==(const Partner&) const = default;
  };

  EveryMeetingOfferRows(const L10n::Strings& strings, Appearance appearance,
                        std::function<void(const base::UUID& personID)> offer, QWidget* parent = nullptr);

  void show(const std::vector<Partner>& partners);
  const std::vector<Partner>& shown() const { return partners_; }

 private:
  const L10n::Strings& strings_;
  Appearance appearance_;
  std::function<void(const base::UUID&)> offer_;
  std::vector<Partner> partners_;
  QVBoxLayout* column_;
};

}  // namespace tallowmere::app

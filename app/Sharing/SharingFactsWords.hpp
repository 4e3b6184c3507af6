#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Localization/StringsDeclaration.hpp"
#include "core/Service/ServiceSharing.hpp"

namespace tallowmere::app {

struct ShareDates;

// What the sharing block of a person's facts says about the every-meeting agreement with them,
// and which acts it offers, worked out from the agreement alone. Dates are long dates without a
// time.
struct SharingFactsWords {
  enum class Act { pause, resume, stop, askAgain, askAnotherWay, cancelAsk };
  struct Button {
    Act act = Act::pause;
    std::string title{};
    std::string identifier{};
    bool operator==(const Button&) const = default;
  };

  // Their verified ask: this sentence and the answer stand in for the state, line and acts.
  std::optional<std::string> theyAsked{};
  std::string state{};
  std::optional<std::string> detail{};
  std::string sent{};
  std::optional<std::string> received{};  // none while the agreement is only asked for
  std::optional<std::string> line{};
  std::vector<Button> buttons{};

  bool answers() const { return theyAsked.has_value(); }
  bool operator==(const SharingFactsWords&) const = default;

  static SharingFactsWords of(const L10n::Strings& strings, const ShareDates& dates, const std::string& name,
                              const SharingAgreement& agreement);
};

}  // namespace tallowmere::app

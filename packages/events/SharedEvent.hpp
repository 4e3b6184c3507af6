#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "packages/events/EventDocumentation.hpp"

namespace marlowgate {

// The usage events every one of the maker's applications shares, with the same names, properties
// and meanings everywhere. The words of their token properties are each application's own.
struct SharedEvent {
  struct AccountCreated {
    EventToken method;
    bool operator==(const AccountCreated&) const = default;
  };
  struct OnboardingCompleted {
    bool operator==(const OnboardingCompleted&) const = default;
  };
  struct ExportCompleted {
    EventToken format;
    std::optional<bool> withRecording;  // written only by an application whose export can hold it
    bool operator==(const ExportCompleted&) const = default;
  };
  struct ImportStarted {
    bool operator==(const ImportStarted&) const = default;
  };
  struct ImportCompleted {
    EventToken source;
    std::int64_t imported = 0;
    std::int64_t skipped = 0;
    bool operator==(const ImportCompleted&) const = default;
  };
  struct IntroductionOffered {
    bool operator==(const IntroductionOffered&) const = default;
  };
  struct IntroductionRequested {
    bool operator==(const IntroductionRequested&) const = default;
  };
  struct IntroductionSent {
    bool operator==(const IntroductionSent&) const = default;
  };
  struct IntroductionOutcome {
    EventToken outcome;
    bool operator==(const IntroductionOutcome&) const = default;
  };
  using Case = std::variant<AccountCreated, OnboardingCompleted, ExportCompleted, ImportStarted, ImportCompleted,
                            IntroductionOffered, IntroductionRequested, IntroductionSent, IntroductionOutcome>;

  Case value;

  EventToken name() const;
  EventProperties properties() const;

  // One description per case, in the order of `Case`.
  static const std::vector<EventDocumentation>& documentation();

  bool operator==(const SharedEvent&) const = default;
};

}  // namespace marlowgate

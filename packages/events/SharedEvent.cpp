/*
 * Gives a shared event its name, its properties and its description. The first two come from
 * visiting the variant, while the descriptions are a separate table written by hand. A change to
 * an event's name, or to the name, order or kind of its properties, therefore has to be made in
 * both places, or an event no longer matches its own description.
 */
#include "packages/events/SharedEvent.hpp"

#include "base/Overloaded.hpp"

namespace marlowgate {

// Each case has its own lambda and there is no catch-all, so a case added to the variant does not
// compile until it is named here.
EventToken SharedEvent::name() const {
  return std::visit(base::Overloaded{
                        [](const AccountCreated&) { return EventToken("account_created"); },
                        [](const OnboardingCompleted&) { return EventToken("onboarding_completed"); },
                        [](const ExportCompleted&) { return EventToken("export_completed"); },
                        [](const ImportStarted&) { return EventToken("import_started"); },
                        [](const ImportCompleted&) { return EventToken("import_completed"); },
                        [](const IntroductionOffered&) { return EventToken("introduction_offered"); },
                        [](const IntroductionRequested&) { return EventToken("introduction_requested"); },
                        [](const IntroductionSent&) { return EventToken("introduction_sent"); },
                        [](const IntroductionOutcome&) { return EventToken("introduction_outcome"); },
                    },
                    value);
}

EventProperties SharedEvent::properties() const {
  // The generic last lambda takes the five cases without fields. A new case that has fields needs
  // a lambda of its own, since it would otherwise compile and report no properties.
  return std::visit(base::Overloaded{
                        [](const AccountCreated& e) {
                          return EventProperties{{"method", EventValue::token(e.method)}};
                        },
                        [](const ExportCompleted& e) {
                          EventProperties properties{{"format", EventValue::token(e.format)}};
                          // This asks whether the flag is present, not whether it is true: false
                          // is written as a property, and only an absent value is left out.
                          if (e.withRecording)
                            properties.push_back({"with_recording", EventValue::flag(*e.withRecording)});
                          return properties;
                        },
                        [](const ImportCompleted& e) {
                          // Counts are written even when zero, so nothing imported and four
                          // skipped still gives all three properties.
                          return EventProperties{{"source", EventValue::token(e.source)},
                                                 {"imported", EventValue::count(e.imported)},
                                                 {"skipped", EventValue::count(e.skipped)}};
                        },
                        [](const IntroductionOutcome& e) {
                          return EventProperties{{"outcome", EventValue::token(e.outcome)}};
                        },
                        [](const auto&) { return EventProperties{}; },
                    },
                    value);
}

const std::vector<EventDocumentation>& SharedEvent::documentation() {
  using Doc = EventDocumentation;
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. The empty OneOf lists leave the words open; a token matches only after an
  // application fills them in on a copy.
  static const std::vector<Doc> descriptions{
      {"account_created",
       "An account was created.",
       {{"method", Doc::OneOf{}, "How: the app's own list of sign-in methods."}}},
      {"onboarding_completed", "The first-run steps were finished.", {}},
      {"export_completed",
       "The user's data was exported.",
       {{"format", Doc::OneOf{}, "In which format."},
        {"with_recording", Doc::Flag{},
         "Whether the export held the recording itself as well; written only by an app whose export can."}}},
      {"import_started", "An import began.", {}},
      {"import_completed",
       "An import finished.",
       {{"source", Doc::OneOf{}, "Where from."},
        {"imported", Doc::Count{}, "How many items were imported."},
        {"skipped", Doc::Count{}, "How many were skipped."}}},
      {"introduction_offered", "An introduction to another MarlowgateCo app was offered.", {}},
      {"introduction_requested", "The user asked for the introduction.", {}},
      {"introduction_sent", "The introduction was sent.", {}},
      {"introduction_outcome", "What came of it.", {{"outcome", Doc::OneOf{}, "The outcome."}}},
  };
  return descriptions;
}

}  // namespace marlowgate

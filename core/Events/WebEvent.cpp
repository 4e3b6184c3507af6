/*
 * Gives each web event its wire name, a sentence about what happened and its properties, and lists
 * the events for callers that walk them all. The descriptions are plain data built afresh on each
 * call to documentation(); nothing here records or sends an event. The live vocabulary document is
 * written from such descriptions, so a changed name, property or word here changes what that
 * document says.
 */
#include "core/Events/WebEvent.hpp"

#include "core/Events/EventWords.hpp"

namespace tallowmere {

namespace {

using Doc = marlowgate::EventDocumentation;

// Shared by the two events that carry a status, so their property cannot drift apart. The allowed
// words are read from the ReportStatusWord list, so a word added there appears here as well.
Doc::Property webReportStatus() {
  return {"status", Doc::OneOf{usage::wordsOf<usage::ReportStatusWord>()}, "The report's status when it happened."};
}

}  // namespace

const std::array<WebEvent, 10>& allWebEvents() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. An enumerator added to WebEvent needs a place here and a larger size in both
  // declarations.
  static const std::array<WebEvent, 10> all{WebEvent::webSignedIn,        WebEvent::webRecordOpened,
                                            WebEvent::termsAccepted,      WebEvent::usageReportingTurnedOff,
                                            WebEvent::shareClaimed,       WebEvent::standingShareAgreed,
                                            WebEvent::myReportsOpened,    WebEvent::reportPageOpened,
                                            WebEvent::reportMessageAdded, WebEvent::reportWithdrawn};
  return all;
}

marlowgate::EventDocumentation documentation(WebEvent event) {
  switch (event) {
    case WebEvent::webSignedIn:
      return {"web_signed_in",
              "The web app was signed in to.",
              {{"method", Doc::OneOf{{"password", "from_mac"}},
                "With the password, or from a computer by View on the Web."}}};
    case WebEvent::webRecordOpened:
      return {"web_record_opened",
              "A record was opened in the web app.",
              {{"recordID", Doc::UUIDType{}, "The record's id. Never its title."},
               {"shared", Doc::Flag{},
                "Whether it was opened from a shared link, or is a record received from another person."},
               {"images", Doc::Count{}, "How many pictures it holds."}}};
    case WebEvent::termsAccepted:
      return {"terms_accepted",
              "The terms were agreed in the web app.",
              {{"termsVersion", Doc::Count{}, "The terms' version agreed."},
               {"policyVersion", Doc::Count{}, "The policy's version agreed."}}};
    case WebEvent::usageReportingTurnedOff:
      return {"usage_reporting_turned_off",
              "Usage reporting was turned off on the account page; the page sends nothing after it.",
              {}};
    case WebEvent::shareClaimed:
      return {"share_claimed",
              "A shared record was claimed in the web app and became the account's own. Never the share or the record.",
              {{"newAccount", Doc::Flag{}, "Whether the account was made from the link."}}};
    case WebEvent::standingShareAgreed:
      return {"standing_share_agreed",
              "The person agreed in the web app to another's ask to share every meeting they are both in. Never who.",
              {}};
    // This application's event of the same name carries a count and this one carries nothing, so
    // merging by name and property list keeps them as two entries.
    case WebEvent::myReportsOpened:
      return {"my_reports_opened", "My reports was opened in the web app.", {}};
    case WebEvent::reportPageOpened:
      return {"report_page_opened",
              "A report's page was opened in the web app. Never the report's id.",
              {webReportStatus()}};
    case WebEvent::reportMessageAdded:
      return {"report_message_added",
              "The person added a message to a report in the web app. Never its words.",
              {webReportStatus()}};
    case WebEvent::reportWithdrawn:
      return {"report_withdrawn", "The person withdrew a report in the web app. Never which.", {}};
  }
  // Reached only by a value that is none of the enumerators, since each case above returns.
  return {};
}

}  // namespace tallowmere

/*
 * Writes the whole usage-event vocabulary out as one Markdown text. The descriptions are gathered
 * afresh at each call: the application's own kinds as the main list, then the web app's and the
 * service's as sections of their own. EventsDocument::render joins them with an introduction and
 * the descriptions of the fields that travel with an event.
 */
#include <string>
#include <utility>
#include <vector>

#include "core/Events/ServiceEvent.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Events/WebEvent.hpp"
#include "packages/events/EventsDocument.hpp"

namespace tallowmere {

namespace {

// The fields that travel around an event rather than among its properties, each with its meaning.
// A vector of pairs keeps them in the order written here, which a map would not.
const std::vector<std::pair<std::string, std::string>>& documentEnvelope() {
  // Built at the first call and kept until the program ends, so the reference handed out stays
  // valid.
  static const std::vector<std::pair<std::string, std::string>> envelope{
      {"eventID", "An id made where the event happened, so that one sent twice is counted once."},
      {"name", "The event's name."},
      {"at", "When it happened, with the device's offset from UTC at that moment."},
      {"utcOffsetMinutes", "The device's offset from UTC, in minutes. Absent for an event queued before version 2."},
      {"installID",
       "An anonymous id for this installation, made at first launch. Absent for the web app's and the service's "
       "events."},
      {"accountID",
       "The account the device was signed in to. Absent before an account and after a sign-out; the service reads "
       "it from the session, never from the event."},
      {"platform", "`linux` for this application; `mac`, `iphone`, `web` or `service` for the others."},
      {"vocabularyVersion", "The vocabulary's version the event was written in."},
      {"appVersion", "The app's version."},
      {"build", "The app's build number."},
      {"osVersion", "The system's version."},
      {"machineClass", "`arm64` or `x86_64`."},
      {"locale", "The locale's identifier."},
      {"configVersion", "The remote configuration's version. Empty until there is one."},
      {"appID", "`tallowmere`."},
  };
  return envelope;
}

// Both mentions of the version come from vocabularyVersion. With 8 the text opens with "version 8"
// and later says "from version 1 to version 8", and raising the constant moves both together.
std::string documentIntroduction() {
  const std::string version = std::to_string(TallowmereEvent::vocabularyVersion);
  return "This is version " + version +
         " of the usage-event vocabulary. Each earlier version stays as it was, in a file of its own.\n\n"
         "It lists every usage event the application can record. It is written from the code, together with one "
         "JSON file for each version, from version 1 to version " +
         version +
         ", against which the service checks each event it receives; a check fails when those JSON files and the "
         "code differ.\n\n"
         "An event's name, its property names and every word it can carry are built only from a literal in the "
         "source. A property is a count, a yes or no, one of the words listed, or an id the app made, a record's. "
         "So an event carries no title, no name, no word of a transcript, no file name, no path and no key. Events "
         "are queued on this computer, with a copy kept in the record store's events table, and are sent to "
         "Tallowmere's service while usage reporting is on.";
}

}  // namespace

std::string TallowmereEvent::document() {
  std::vector<marlowgate::EventDocumentation> appEvents;
  // The order is that of allKinds. A kind missing from that list would stay out of the document
  // even with a case in documentation(Kind).
  for (Kind kind : allKinds()) appEvents.push_back(documentation(kind));
  std::vector<marlowgate::EventDocumentation> webEvents;
  // The namespace has to be named: inside this member function a bare documentation finds the
  // class's own static function, which takes a Kind, and hides the one for a WebEvent or a
  // ServiceEvent.
  for (WebEvent event : allWebEvents()) webEvents.push_back(tallowmere::documentation(event));
  std::vector<marlowgate::EventDocumentation> serviceEvents;
  for (ServiceEvent event : allServiceEvents()) serviceEvents.push_back(tallowmere::documentation(event));
  // The two lists are moved into their sections and must not be read after this.
  const std::vector<marlowgate::EventsDocument::Section> sections{
      {"The web app's events",
       "Sent by the web app with `platform` `web` and no install id. Documented here; this application never "
       "records them.",
       std::move(webEvents)},
      {"The service's events",
       "Written by the service itself with `platform` `service`. Documented here; this application never records "
       "them.",
       std::move(serviceEvents)},
  };
  // The newline is added after what render returns, so the text ends with one in any case.
  return marlowgate::EventsDocument::render(
             "Usage events", documentIntroduction(), "Tallowmere's events", appEvents,
             "Events every MarlowgateCo app shares",
             "Defined so that every app reports them the same way. Tallowmere records two of them: "
             "`export_completed`, with `format` `markdown` or `pdf`, or `everything` or "
             "`everything_transcripts_only` for the whole export, and `account_created`, with `method` `email`. It "
             "records none of the others yet.",
             documentEnvelope(), sections) +
         "\n";
}

}  // namespace tallowmere

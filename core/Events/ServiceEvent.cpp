/*
 * Describes the usage events that the service writes for itself, so that they can be documented
 * beside the application's own. allServiceEvents gives the events to walk through, and
 * documentation turns one of them into its written name, a sentence on when it is written and the
 * properties it carries. The enumeration, the array and the switch each list the events by hand,
 * so a new event has to be added to all three. No state is kept but the constant array.
 */
#include "core/Events/ServiceEvent.hpp"

#include "core/Events/EventWords.hpp"

namespace tallowmere {

namespace {

using Doc = marlowgate::EventDocumentation;

// The braces hold two iterators, which cannot become strings, so they choose vector's range
// constructor, and each const char* is copied into a string of its own. A band added to
// serviceStoredBands reaches the documentation with no change here.
std::vector<std::string> storedBandWords() { return {serviceStoredBands.begin(), serviceStoredBands.end()}; }

// The properties several events carry, described alike wherever they stand.
Doc::Property serviceShareIDProperty() {
  return {"shareID", Doc::UUIDType{}, "The share's id, which joins its events. Never its key or its record."};
}
Doc::Property serviceDeviceKindProperty() {
  // The same three words as usage::ApprovalDeviceKind has in the application's own events, but
  // typed out here, so a new kind of device has to be added in both places.
  return {"deviceKind", Doc::OneOf{{"mac", "iphone", "web"}}, "The kind of device."};
}

}  // namespace

const std::array<ServiceEvent, 12>& allServiceEvents() {
  // Built once, on the first call, and shared after it, so the returned reference stays good. A
  // thirteenth event without a new size does not compile, while a larger size without its event
  // would leave a value-initialised entry that reads as a second accountCreated.
  static const std::array<ServiceEvent, 12> all{ServiceEvent::accountCreated,
                                                ServiceEvent::accountLinked,
                                                ServiceEvent::deviceRevoked,
                                                ServiceEvent::accountDeleted,
                                                ServiceEvent::syncDay,
                                                ServiceEvent::accountStorageDay,
                                                ServiceEvent::shareCreated,
                                                ServiceEvent::shareLinkOpened,
                                                ServiceEvent::shareClaimed,
                                                ServiceEvent::shareWithdrawn,
                                                ServiceEvent::transcriptionServed,
                                                ServiceEvent::crashReportReceived};
  return all;
}

marlowgate::EventDocumentation documentation(ServiceEvent event) {
  // There is no default case, so a compiler that checks switches over enumerations can warn when a
  // new event has no description.
  switch (event) {
    case ServiceEvent::accountCreated:
      return {"account_created",
              "An account was made, written once the sign-up's transaction has committed.",
              {{"method", Doc::OneOf{{"email"}}, "How."},
               {"viaShare", Doc::Flag{}, "Whether it was made in the web app from a shared link."},
               serviceDeviceKindProperty()}};
    case ServiceEvent::accountLinked:
      return {"account_linked",
              "A device was signed in to an account for the first time.",
              {{"installID", Doc::UUIDType{},
                "The device's install id, so that its events before the account can be joined to it."},
               serviceDeviceKindProperty(),
               {"method", Doc::OneOf{{"password", "approval", "from_mac"}},
                "How it signed in: with the password, approved from a signed-in device, or a browser from a computer "
                "by View on the Web."}}};
    case ServiceEvent::deviceRevoked:
      return {"device_revoked", "A device's sessions were ended from another device.", {serviceDeviceKindProperty()}};
    // The application records an account_deleted too, with localDataDeleted; this one carries no
    // property, and the two are told apart by their platform.
    case ServiceEvent::accountDeleted:
      return {"account_deleted", "An account was deleted; the warehouse's deletion query acts on it.", {}};
    case ServiceEvent::syncDay:
      return {"sync_day",
              "Once a UTC day, for each account that synced the day before.",
              {{"objectsCommitted", Doc::Count{}, "How many objects it committed that day."},
               {"bytesStoredBand", Doc::OneOf{storedBandWords()}, "What it stores in all, as a band."},
               {"devices", Doc::Count{}, "How many devices it has signed in."}}};
    // Bytes are plain counts here, one for each kind, where sync_day gives the total only as a
    // band.
    case ServiceEvent::accountStorageDay:
      return {"account_storage_day",
              "Once a UTC day, for each account that holds any object: the bytes it held by kind at the day's end, and "
              "its recording files.",
              {{"detailsBytes", Doc::Count{}, "The bytes of its records' details files."},
               {"transcriptBytes", Doc::Count{}, "The bytes of its transcripts."},
               {"imageBytes", Doc::Count{}, "The bytes of its images."},
               {"audioBytes", Doc::Count{}, "The bytes of its audio tracks."},
               {"screenBytes", Doc::Count{}, "The bytes of its screen recordings."},
               {"cameraBytes", Doc::Count{}, "The bytes of its camera recordings."},
               {"recordingFiles", Doc::Count{}, "How many recording files it holds, of the three kinds."}}};
    // These two words also stand in the table of usage::ShareKindWord. The lists are separate, so
    // a change to one does not reach the other.
    case ServiceEvent::shareCreated:
      return {"share_created",
              "A share was committed, its copy whole on the service.",
              {serviceShareIDProperty(),
               {"kind", Doc::OneOf{{"link", "standing"}}, "A link share, or one of every meeting we are both in."}}};
    case ServiceEvent::shareLinkOpened:
      return {"share_link_opened",
              "A link share's page was fetched for the first time. Nothing about who fetched it.",
              {serviceShareIDProperty()}};
    case ServiceEvent::shareClaimed:
      return {"share_claimed",
              "A share was claimed.",
              {serviceShareIDProperty(), {"newAccount", Doc::Flag{}, "Whether by an account made from the link."}}};
    // Shares its name with the application's share_withdrawn, which carries the record's id and
    // the kind of share; here the share's own id stands instead.
    case ServiceEvent::shareWithdrawn:
      return {"share_withdrawn", "A waiting share was withdrawn by its sender.", {serviceShareIDProperty()}};
    // A cent is 1000 of the cost's units, so 2500 stands for two and a half cents and small costs
    // stay whole numbers. A part of 61.2 seconds is told as 62. As 0 tokens also stands for a
    // number not given, a sum of tokens may fall short.
    case ServiceEvent::transcriptionServed:
      return {"transcription_served",
              "A part sent through Tallowmere's server to OpenAI, answered or refused. Never the audio, the words or "
              "the account's key.",
              {{"seconds", Doc::Count{}, "The part's length in whole seconds, rounded up."},
               {"costMillicents", Doc::Count{},
                "Its cost at the configuration's price per minute, in thousandths of a cent."},
               {"inputTokens", Doc::Count{}, "OpenAI's input tokens for it, 0 when not given."},
               {"outputTokens", Doc::Count{}, "OpenAI's output tokens for it, 0 when not given."},
               {"outcome",
                Doc::OneOf{{"transcribed", "timed_out", "openai_failed", "openai_refused", "allowance_used",
                            "ceiling_reached", "refused"}},
                "What came of it."}}};
    case ServiceEvent::crashReportReceived:
      return {"crash_report_received",
              "A crash, a hang or a stall the app reported by itself, stored by the service. Never its stacks or its "
              "termination reason.",
              {{"kind", Doc::OneOf{{"crash", "hang", "stall"}},
                "A crash, a hang the app never came back from, or a stall of two seconds or more that it did."},
               {"build", Doc::Count{}, "The build the report came from."}}};
  }
  // Reached only by a value outside the enumeration, such as one cast from an integer. Without it
  // such a value would run off the end of the function, which is undefined behaviour.
  return {};
}

}  // namespace tallowmere

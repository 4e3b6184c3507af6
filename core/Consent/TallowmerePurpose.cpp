#include "core/Consent/TallowmerePurpose.hpp"

namespace tallowmere {

marlowgate::PurposeID purposeID(TallowmerePurpose purpose) {
  switch (purpose) {
    case TallowmerePurpose::usageReporting:
      return {"usage_reporting"};
    case TallowmerePurpose::crashReporting:
      return {"crash_reporting"};
    case TallowmerePurpose::openaiTranscription:
      return {"openai_transcription"};
    case TallowmerePurpose::openaiNameSuggestions:
      return {"openai_name_suggestions"};
    case TallowmerePurpose::anonymousContribution:
      return marlowgate::SharedPurpose::anonymousContribution;
    case TallowmerePurpose::introduction:
      return marlowgate::SharedPurpose::introduction;
    case TallowmerePurpose::cloudSync:
      return {"sync"};
    case TallowmerePurpose::sharing:
      return {"sharing"};
    case TallowmerePurpose::standingSharing:
      return {"standing_sharing"};
    case TallowmerePurpose::tallowmereTranscription:
      return {"tallowmere_transcription"};
    case TallowmerePurpose::problemReport:
      return {"problem_report"};
  }
  return {"usage_reporting"};
}

std::string_view plainName(TallowmerePurpose purpose) {
  switch (purpose) {
    case TallowmerePurpose::usageReporting:
      return "Usage";
    case TallowmerePurpose::crashReporting:
      return "Crashes";
    case TallowmerePurpose::openaiTranscription:
      return "Transcription through OpenAI";
    case TallowmerePurpose::openaiNameSuggestions:
      return "Name suggestions through OpenAI";
    case TallowmerePurpose::anonymousContribution:
      return "An anonymous contribution";
    case TallowmerePurpose::introduction:
      return "An introduction";
    case TallowmerePurpose::cloudSync:
      return "Sync";
    case TallowmerePurpose::sharing:
      return "Sharing a record";
    case TallowmerePurpose::standingSharing:
      return "Every meeting we are both in";
    case TallowmerePurpose::tallowmereTranscription:
      return "Transcription by Tallowmere";
    case TallowmerePurpose::problemReport:
      return "Problem reports";
  }
  return {};
}

std::string_view sentence(TallowmerePurpose purpose) {
  switch (purpose) {
    case TallowmerePurpose::usageReporting:
      return "Counts of what is done in the app, never a word of a record, sent to Tallowmere's own service; on by "
             "default, and turned off with the one switch \"Share usage with Tallowmere\" for the account.";
    case TallowmerePurpose::crashReporting:
      return "What the app was doing when it crashed, never a record's content, sent to Tallowmere; on by default "
             "with usage, and changed with it. Nothing is sent for it until crash reports are built.";
    case TallowmerePurpose::openaiTranscription:
      return "The audio of each recording transcribed, and short clips cut from the same recording, sent to OpenAI, "
             "with the person's own key or through Tallowmere's service; agreed when a key is entered or a transport "
             "is chosen under Transcription, on by default with Transcription by Tallowmere when this computer takes "
             "that by default, and nothing is sent before one of these.";
    case TallowmerePurpose::openaiNameSuggestions:
      return "Short excerpts of a transcript sent to OpenAI to suggest names for the voices; not asked, and nothing "
             "sent, since the app makes no such request.";
    case TallowmerePurpose::anonymousContribution:
    case TallowmerePurpose::introduction:
      return "Shared by every MarlowgateCo app; unused by Tallowmere.";
    case TallowmerePurpose::cloudSync:
      return "A record's details, its transcript, the pictures kept with it and its recordings, each sealed on this "
             "computer with a key only the person holds, sent to Tallowmere's service for the person's other devices; "
             "off until the person turns on Sync under Account, and nothing of a record is sent until it is agreed; a "
             "computer whose Sync was on before recordings synced goes on sending a record's details, transcript and "
             "pictures, and is asked once more, and no recording is sent from it until that is agreed.";
    case TallowmerePurpose::sharing:
      return "A record's transcript, its title, start, length and people, and its pictures, never a recording, "
             "encrypted on this computer under a one-time key that only the link carries and held by Tallowmere's "
             "service for the person the user sends the link to; asked the first time the user shares, and nothing is "
             "sent until it is agreed.";
    case TallowmerePurpose::standingSharing:
      return "Each record in which another person is a named speaker, encrypted on the recorder's computer for that "
             "person's account and sent to them, once both have agreed; asked by the agreement itself, and paused or "
             "stopped by either person.";
    case TallowmerePurpose::tallowmereTranscription:
      return "The audio of each recording transcribed, and short clips cut from the same recording, sent through "
             "Tallowmere's service, which keeps neither the audio nor the words, to OpenAI with Tallowmere's key and "
             "the account's monthly allowance; on by default for a signed-in computer with no key of its own, agreed "
             "when \"Tallowmere transcribes for you\" is chosen under Transcription, and taken back by choosing your "
             "own key or by its switch under Privacy. Transcription through OpenAI must be agreed as well.";
    case TallowmerePurpose::problemReport:
      return "A problem report you send, with what you said, showed and typed, and the diagnostics file, goes to the "
             "people who build Tallowmere to be read.";
  }
  return {};
}

std::string purposesDocument() {
  std::string out =
      "# Purposes\n"
      "\n"
      "This table lists every reason anything may leave this computer. It is generated from `TallowmerePurpose` and "
      "never edited by hand. Each purpose has a consent record in the application's ledger before anything is sent "
      "for it, and every sender asks the ledger first. The ledger files are described in the format documents of "
      "consent-ledger.jsonl, share-ledger.jsonl and terms-ledger.jsonl.\n"
      "\n"
      "| Purpose | In plain words | What is sent, to whom, and how it starts |\n"
      "|---|---|---|\n";
  for (auto purpose : allPurposes) {
    out += "| `" + purposeID(purpose).rawValue + "` | ";
    out += plainName(purpose);
    out += " | ";
    out += sentence(purpose);
    out += " |\n";
  }
  return out;
}

}  // namespace tallowmere

/*
 * Answers every question about a purpose from one fixed table: its ledger id, its short name and
 * the sentence that explains it. The three lookups share one search by enum value, so their
 * answers for a purpose come from the same row. The Markdown document walks `allPurposes` and
 * calls those same lookups, which keeps its wording equal to what they return elsewhere. A new
 * purpose therefore needs its enumerator, its place in `allPurposes` and its row here.
 */
#include "core/Consent/TallowmerePurpose.hpp"

#include <algorithm>

namespace tallowmere {

namespace {

// What the ledger, the person and the purposes document call one purpose.
struct TallowmerePurposeFacts {
  // The search key; the other fields are what the lookups hand out.
  TallowmerePurpose purpose;
  marlowgate::PurposeID id;
  // A view of a string literal, which lives as long as the program, so the lookups can return it
  // without copying the text.
  std::string_view plainName;
  // Goes unescaped into one cell of a Markdown table, so the text must hold no line break and no
  // `|`.
  std::string_view sentence;
};

constexpr std::string_view purposeUnusedHere = "Shared by every MarlowgateCo app; unused by Tallowmere.";

// One row a purpose, in the order of `allPurposes`.
const TallowmerePurposeFacts* tallowmerePurposeFacts(TallowmerePurpose purpose) {
  // Built once, on the first call, even when several threads make that call together; the pointers
  // returned stay valid until static objects are destroyed at exit. The size comes from
  // `allPurposes`, so a row too many does not compile.
  static const std::array<TallowmerePurposeFacts, allPurposes.size()> facts{{
      {TallowmerePurpose::usageReporting,
       {"usage_reporting"},
       "Usage",
       "Counts of what is done in the app, never a word of a record, sent to Tallowmere's own service; on by "
       "default, and turned off with the one switch \"Share usage with Tallowmere\" for the account."},
      {TallowmerePurpose::crashReporting,
       {"crash_reporting"},
       "Crashes",
       "What the app was doing when it crashed, never a record's content, sent to Tallowmere; on by default "
       "with usage, and changed with it. Nothing is sent for it until crash reports are built."},
      {TallowmerePurpose::openaiTranscription,
       {"openai_transcription"},
       "Transcription through OpenAI",
       "The audio of each recording transcribed, and short clips cut from the same recording, sent to OpenAI, "
       "with the person's own key or through Tallowmere's service; agreed when a key is entered or a transport "
       "is chosen under Transcription, on by default with Transcription by Tallowmere when this computer takes "
       "that by default, and nothing is sent before one of these."},
      {TallowmerePurpose::openaiNameSuggestions,
       {"openai_name_suggestions"},
       "Name suggestions through OpenAI",
       "Short excerpts of a transcript sent to OpenAI to suggest names for the voices; not asked, and nothing "
       "sent, since the app makes no such request."},
      {TallowmerePurpose::anonymousContribution, marlowgate::SharedPurpose::anonymousContribution,
       "An anonymous contribution", purposeUnusedHere},
      {TallowmerePurpose::introduction, marlowgate::SharedPurpose::introduction, "An introduction", purposeUnusedHere},
      {TallowmerePurpose::cloudSync,
       {"sync"},
       "Sync",
       "A record's details, its transcript, the pictures kept with it and its recordings, each sealed on this "
       "computer with a key only the person holds, sent to Tallowmere's service for the person's other devices; "
       "off until the person turns on Sync under Account, and nothing of a record is sent until it is agreed; a "
       "computer whose Sync was on before recordings synced goes on sending a record's details, transcript and "
       "pictures, and is asked once more, and no recording is sent from it until that is agreed."},
      {TallowmerePurpose::sharing,
       {"sharing"},
       "Sharing a record",
       "A record's transcript, its title, start, length and people, and its pictures, never a recording, "
       "encrypted on this computer under a one-time key that only the link carries and held by Tallowmere's "
       "service for the person the user sends the link to; asked the first time the user shares, and nothing is "
       "sent until it is agreed."},
      {TallowmerePurpose::standingSharing,
       {"standing_sharing"},
       "Every meeting we are both in",
       "Each record in which another person is a named speaker, encrypted on the recorder's computer for that "
       "person's account and sent to them, once both have agreed; asked by the agreement itself, and paused or "
       "stopped by either person."},
      {TallowmerePurpose::tallowmereTranscription,
       {"tallowmere_transcription"},
       "Transcription by Tallowmere",
       "The audio of each recording transcribed, and short clips cut from the same recording, sent through "
       "Tallowmere's service, which keeps neither the audio nor the words, to OpenAI with Tallowmere's key and "
       "the account's monthly allowance; on by default for a signed-in computer with no key of its own, agreed "
       "when \"Tallowmere transcribes for you\" is chosen under Transcription, and taken back by choosing your "
       "own key or by its switch under Privacy. Transcription through OpenAI must be agreed as well."},
      {TallowmerePurpose::problemReport,
       {"problem_report"},
       "Problem reports",
       "A problem report you send, with what you said, showed and typed, and the diagnostics file, goes to the "
       "people who build Tallowmere to be read."},
  }};
  // Compares the `purpose` field of each row rather than using the enum value as an index, so a
  // row out of order would still be found.
  auto found = std::ranges::find(facts, purpose, &TallowmerePurposeFacts::purpose);
  // Null means that no row carries this value, and the three callers each turn it into their own
  // fallback.
  return found == facts.end() ? nullptr : &*found;
}

}  // namespace

marlowgate::PurposeID purposeID(TallowmerePurpose purpose) {
  const auto* facts = tallowmerePurposeFacts(purpose);
  // The id is copied out of the row, so the caller owns it and cannot change the table.
  return facts ? facts->id : marlowgate::PurposeID{"usage_reporting"};
}

std::string_view plainName(TallowmerePurpose purpose) {
  const auto* facts = tallowmerePurposeFacts(purpose);
  // A value without a row gives an empty view, not a null pointer, so callers can append the
  // result without a check.
  return facts ? facts->plainName : std::string_view();
}

std::string_view sentence(TallowmerePurpose purpose) {
  const auto* facts = tallowmerePurposeFacts(purpose);
  return facts ? facts->sentence : std::string_view();
}

// Builds the whole text anew on each call. The heading names three columns, and the loop must
// write three cells a row in the same order, or the table falls apart.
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
  // Rows follow the order of `allPurposes`, not that of the table above.
  for (auto purpose : allPurposes) {
    // The first row starts as "| `usage_reporting` | Usage | ": the id stands in backticks so that
    // Markdown shows it as code, underscores included.
    out += "| `" + purposeID(purpose).rawValue + "` | ";
    // Appended piece by piece because before C++26 a string view cannot be joined to a std::string
    // with `+`.
    out += plainName(purpose);
    out += " | ";
    out += sentence(purpose);
    out += " |\n";
  }
  return out;
}

}  // namespace tallowmere

/*
 * Turns an open record into the strings of its heading. Every function here works from its
 * arguments alone and keeps nothing between calls, so a heading is brought up to date by asking
 * again. Parts that have nothing to tell are left out or come back as no value, never as an empty
 * phrase to lay out.
 */
#include "app/Record/HeadingTexts.hpp"

#include "app/Library/LibraryWords.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::HeadingTexts {

namespace {

using A = L10n::Argument;

std::string lead(const L10n::Strings& strings, const OpenRecord& open) {
  const std::string length = DisplayFormats::shortLength(open.length, strings.locale());
  // An imported file's videos are not its own: its lead is the length alone, the file a part.
  if (open.source == RecordingDetails::Origin::file) return length;
  // A video that is present but not kept counts as no video, so the lead can fall back to the bare
  // length.
  const bool screen = open.screen && open.screen->isKept();
  const bool camera = open.camera && open.camera->isKept();
  if (screen && camera) return strings.fill(L10n::withScreenAndCameraFormat, {A::text("length", length)});
  if (screen) return strings.fill(L10n::withScreenFormat, {A::text("length", length)});
  if (camera) return strings.fill(L10n::withCameraFormat, {A::text("length", length)});
  return length;
}

std::int64_t turnLines(const OpenRecord& open) {
  // A body that holds no lines counts as zero turns, which leaves the turns out of the facts.
  const auto* lines = open.body.as<OpenRecord::Body::Lines>();
  if (!lines) return 0;
  std::int64_t turns = 0;
  for (const auto& line : lines->lines) turns += line.turn() ? 1 : 0;
  return turns;
}

}  // namespace

Facts facts(const L10n::Strings& strings, const OpenRecord& open) {
  Facts facts;
  facts.lead = lead(strings, open);
  if (open.source == RecordingDetails::Origin::file && open.file && !open.file->name.empty())
    facts.parts.push_back(strings.fill(L10n::detailsImportedFormat, {A::text("file", open.file->name)}));
  // The test is whether a merge count is present, not how large it is.
  if (open.mergedFrom)
    facts.parts.push_back(strings.fill(L10n::mergePartsFormat, {A::text("count", strings.number(*open.mergedFrom))}));
  if (open.people > 0) facts.parts.push_back(strings.fill(L10n::libraryPeopleFormat, {A::count("count", open.people)}));
  if (const auto turns = turnLines(open); turns > 0)
    facts.parts.push_back(strings.fill(L10n::turnsFormat, {A::count("count", turns)}));
  // The voices to name have a link of their own.
  if (!open.state.is<LibraryRowState::VoicesToName>()) {
    // For voices still to name this is skipped, so the state stays unset and stateNeedsYou keeps
    // its false.
    facts.state = LibraryWords::state(strings, open.state, open.missingSeconds);
    facts.stateNeedsYou = open.state.is<LibraryRowState::Failed>() || open.state.is<LibraryRowState::Missing>() ||
                          open.state.is<LibraryRowState::Unreachable>();
  }
  return facts;
}

std::string details(const L10n::Strings& strings, const OpenRecord& open, const std::vector<RecordPerson>& people,
                    const std::optional<std::string>& receivedFrom) {
  std::string line = DisplayFormats::recordingStart(open.startedAt, strings.locale());
  // Each call puts the whole line so far in the format's first slot and the addition in its
  // second, so the line grows by nesting: the start, then the merge, then the sender, then the
  // names. Changing the order of the calls changes the order of the nesting.
  auto add = [&](const std::string& addition) {
    line = strings.fill(L10n::libraryHeadingStateFormat, {A::text("length", line), A::text("state", addition)});
  };
  if (open.mergedFrom)
    add(strings.fill(L10n::mergeDetailsLineFormat, {A::text("count", strings.number(*open.mergedFrom))}));
  if (receivedFrom) add(strings.fill(L10n::headingRecordedByFormat, {A::text("name", *receivedFrom)}));
  if (!people.empty()) {
    std::vector<std::string> names;
    // A person without a name is listed with the strings' own word for the user, so the list has
    // no gaps.
    for (const auto& person : people)
      names.push_back(person.name.empty() ? strings.words(L10n::libraryMe) : person.name);
    add(strings.list(names));
  }
  return line;
}

std::optional<std::string> voicesToName(const L10n::Strings& strings, const OpenRecord& open, NamingCounts counts) {
  const auto* waiting = open.state.as<LibraryRowState::VoicesToName>();
  if (!waiting) return std::nullopt;
  // Zero counts of both kinds give way to the state's count: {0, 0} with a state count of 3
  // becomes {3, 0}, while {0, 2} stays as it is.
  if (counts.toName + counts.toKeep < 1) counts = {waiting->count, 0};
  return L10n::namingCounts(strings, counts.toName, counts.toKeep);
}

std::optional<std::string> images(const L10n::Strings& strings, const OpenRecord& open) {
  if (open.images.empty()) return std::nullopt;
  return strings.fill(L10n::imagesCountFormat, {A::count("count", static_cast<std::int64_t>(open.images.size()))});
}

}  // namespace tallowmere::app::HeadingTexts

/*
 * Puts the people and series screens into words: entries, acts' results, refusals and questions go
 * in, and finished text in the language of `strings` comes out. The functions keep no state. Which
 * sentence is used mostly depends on whether the user is involved, whether two names share a key
 * and whether a count is zero. Shorter phrases, such as the one from `records`, are built first
 * and placed into the longer sentences as text.
 */
#include "core/People/PeopleWords.hpp"

#include <set>
#include <string_view>
#include <variant>

#include "core/Formats/Attendees.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MergeExportPeopleSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::PeopleWords {

namespace {

using PeopleWordsArgument = L10n::Argument;

// One of two people of one name: by its last day when both have as many records and this one
// has a last day, else by its records.
std::string sameNamePhrase(const L10n::Strings& strings, const std::string& name, std::int64_t count,
                           const std::optional<marlowgate::Timestamp>& last, bool byDate) {
  if (byDate && last)
    return strings.fill(L10n::peopleNameLastInFormat,
                        {PeopleWordsArgument::text("name", name),
                         PeopleWordsArgument::text("title", DisplayFormats::rowDay(*last, strings.locale()))});
  return strings.fill(L10n::peopleNameInRecordsFormat, {PeopleWordsArgument::text("name", name),
                                                        PeopleWordsArgument::text("records", records(strings, count))});
}

// Keeps the order of `people`; `withoutUser` leaves out the user's own entry.
std::vector<std::string> peopleWordsNames(const std::vector<PersonEntry>& people, bool withoutUser) {
  std::vector<std::string> names;
  for (const auto& person : people)
    if (!withoutUser || !person.isUser) names.push_back(person.name);
  return names;
}

// The pointer leads into the caller's vector and lasts only as long as that does; null when the
// user is not among the people.
const PersonEntry* peopleWordsUser(const std::vector<PersonEntry>& people) {
  for (const auto& person : people)
    if (person.isUser) return &person;
  return nullptr;
}

// Picks one of three wordings: into the user, between two names, or between two people of one
// name. In the last case the names cannot tell them apart, so a last day or a record count has to.
QuestionTexts mergeQuestion(const L10n::Strings& strings, const PersonQuestion::Merge& merge,
                            const std::optional<PersonEntry>& merged, const std::optional<PersonEntry>& kept) {
  using A = PeopleWordsArgument;
  const std::string recordsText = records(strings, merge.records);
  if (kept && kept->isUser)
    return {strings.fill(L10n::peopleMergeTitleYouFormat, {A::text("name", merge.name)}),
            strings.fill(L10n::peopleMergeMessageYouFormat,
                         {A::text("name", merge.name), A::text("records", recordsText)})};
  // Compares keys and not spellings, so two spellings with one key get the wording for the same
  // name.
  if (Attendees::key(merge.name) != Attendees::key(merge.intoName))
    return {strings.fill(L10n::peopleMergeTitleFormat, {A::text("name", merge.name), A::text("into", merge.intoName)}),
            L10n::peopleMergeMessage(strings, merge.name, recordsText, merge.intoName)};
  const std::int64_t keptCount = kept ? kept->records() : 0;
  // Equal counts would not tell the two apart, so the day is used. With 4 records each and a last
  // day for the merged person only, that one is described by the day and the kept one by its 4
  // records. With 4 and 7, both go by records.
  const bool byDate = keptCount == merge.records;
  const auto mergedLast = merged ? merged->last : std::nullopt;
  const auto keptLast = kept ? kept->last : std::nullopt;
  const std::string mergedPhrase = sameNamePhrase(strings, merge.name, merge.records, mergedLast, byDate);
  const std::string keptPhrase = sameNamePhrase(strings, merge.intoName, keptCount, keptLast, byDate);
  return {strings.fill(L10n::peopleMergeTitleSameNameFormat, {A::text("name", merge.name)}),
          L10n::peopleMergeMessageSameName(strings, mergedPhrase, keptPhrase, recordsText)};
}

}  // namespace

// Hands the number over as a count argument and not as text; sentences that mention records take
// the finished phrase.
std::string records(const L10n::Strings& strings, std::int64_t count) {
  return strings.fill(L10n::peopleRecordsFormat, {PeopleWordsArgument::count("count", count)});
}

// Goes by the empty name alone and does not ask whether the entry is the user's.
std::string name(const L10n::Strings& strings, const PersonEntry& entry) {
  return entry.name.empty() ? strings.words(L10n::libraryMe) : entry.name;
}

std::string showRecords(const L10n::Strings& strings, const PersonEntry& entry) {
  // "Show ’s Records" would stand for a name nobody gave.
  if (entry.name.empty()) return strings.words(L10n::peopleShowMine);
  return strings.fill(L10n::peopleShowTheirFormat, {PeopleWordsArgument::text("name", entry.name)});
}

std::string refusal(const L10n::Strings& strings, PeopleRefusal refusal) {
  // There is no default case, so a compiler that checks enum switches can point out a refusal
  // added later. The empty text after the switch is for a value outside the list.
  switch (refusal) {
    case PeopleRefusal::unreachable:
      return strings.words(L10n::peopleBlockedUnreachable);
    case PeopleRefusal::recording:
      return strings.words(L10n::peopleBlockedRecording);
    case PeopleRefusal::undoUnreachable:
      return strings.words(L10n::peopleBlockedUndo);
  }
  return {};
}

// An empty `block` equals neither value and so gives no text, as would a kind of block added
// without a line here.
std::optional<std::string> block(const L10n::Strings& strings, std::optional<PersonActBlock> block) {
  if (block == PersonActBlock::unreachable) return strings.words(L10n::peopleBlockedUnreachable);
  if (block == PersonActBlock::recording) return strings.words(L10n::peopleBlockedRecording);
  return std::nullopt;
}

// Words the result of the last act. The kinds are tried in turn, and whatever is none of them gets
// the failure text.
std::string line(const L10n::Strings& strings, const PeopleLine& line) {
  using A = PeopleWordsArgument;
  if (const auto* renamed = std::get_if<PeopleLine::Renamed>(&line.kind))
    return L10n::peopleLineRenamed(strings, renamed->from, renamed->to, records(strings, renamed->records));
  if (const auto* deleted = std::get_if<PeopleLine::Deleted>(&line.kind)) {
    // A person without records has a sentence of their own, which leaves out the count.
    if (deleted->records == 0)
      return strings.fill(L10n::peopleLineDeletedAloneFormat, {A::text("name", deleted->name)});
    return strings.fill(L10n::peopleLineDeletedFormat,
                        {A::text("name", deleted->name), A::text("records", records(strings, deleted->records))});
  }
  if (const auto* merged = std::get_if<PeopleLine::Merged>(&line.kind)) {
    // Asked before `sameName`, so a merge into the user reads as such whatever the names were.
    if (merged->intoYou) return strings.fill(L10n::peopleLineMergedYouFormat, {A::text("name", merged->name)});
    if (merged->sameName) return strings.fill(L10n::peopleLineMergedSameNameFormat, {A::text("name", merged->name)});
    return L10n::peopleLineMerged(strings, merged->name, merged->into, records(strings, merged->records));
  }
  if (const auto* several = std::get_if<PeopleLine::MergedSeveral>(&line.kind)) {
    const std::string names = strings.list(several->names);
    if (several->intoYou) return strings.fill(L10n::peopleLineMergedSeveralYouFormat, {A::text("names", names)});
    return L10n::peopleLineMergedSeveral(strings, names, several->into, records(strings, several->records));
  }
  // Also the text for `Failed`, the same whether or not all files could be put back.
  return strings.words(L10n::peopleLineFailed);
}

// Says in how many records a person spoke and in how many they are only a list entry. With both
// counts above zero the sentence takes bare numbers; with one, it takes the whole records phrase,
// so 3 spoken and 0 listed uses the spoke-only sentence with 3 records.
std::string part(const L10n::Strings& strings, const PersonEntry& entry, std::int64_t everyRecord) {
  using A = PeopleWordsArgument;
  // The test for more than zero matters in an empty library: 0 of 0 would otherwise read as having
  // spoken in every record.
  if (entry.isUser && entry.spokeIn > 0 && entry.spokeIn >= everyRecord) return strings.words(L10n::peoplePartEvery);
  if (entry.spokeIn > 0 && entry.onListIn > 0)
    return strings.fill(L10n::peoplePartBothFormat, {A::text("spoke", strings.number(entry.spokeIn)),
                                                     A::text("listed", strings.number(entry.onListIn))});
  if (entry.spokeIn > 0)
    return strings.fill(L10n::peoplePartSpokeOnlyFormat, {A::text("spoke", records(strings, entry.spokeIn))});
  if (entry.onListIn > 0)
    return strings.fill(L10n::peoplePartListOnlyFormat, {A::text("listed", records(strings, entry.onListIn))});
  return strings.words(L10n::peoplePartNone);
}

// Starts from the `part` text and wraps it in a sharing sentence where the state has something to
// say. Without an agreement, or in a state that adds nothing, the text comes back unchanged.
std::string partAndSharing(const L10n::Strings& strings, const PersonEntry& entry, std::int64_t everyRecord,
                           const std::optional<SharingAgreement>& sharing) {
  using A = PeopleWordsArgument;
  auto line = part(strings, entry, everyRecord);
  if (!sharing) return line;
  using Actor = SharingAgreement::Actor;
  switch (sharing->state) {
    case SharingState::on:
      // An agreement whose day is not known reads without one, not with an empty "since".
      if (!sharing->agreedAt) return strings.fill(L10n::peoplePartSharingNoDayFormat, {A::text("part", line)});
      // The time is converted to the local zone first, so the day shown is the one on the reader's
      // calendar.
      return strings.fill(
          L10n::peoplePartSharingFormat,
          {A::text("part", line),
           A::text("day", DisplayFormats::shortDay(marlowgate::Timestamp::inLocalZone(*sharing->agreedAt),
                                                   strings.locale()))});
    case SharingState::paused:
      // Only a pause made by the user is mentioned. The format's "name" slot takes the whole
      // `part` text here, as it does for the waiting sentence below.
      if (sharing->pausedBy == Actor::me)
        return strings.fill(L10n::peoplePartPausedByYouFormat, {A::text("name", line)});
      return line;
    case SharingState::asked:
      // Waiting is shown only for the user's own request, and only until it is verified.
      if (sharing->askedBy == Actor::me && !sharing->askVerified)
        return strings.fill(L10n::peoplePartWaitingFormat, {A::text("name", line)});
      return line;
    case SharingState::stopped:
      return line;
  }
  return line;
}

std::string peopleHead(const L10n::Strings& strings, std::int64_t people) {
  return strings.fill(L10n::peopleHeadFormat, {PeopleWordsArgument::count("count", people)});
}

// Adds up what was sent and received under the agreements: partners with 2 and 3, and with 0 and
// 4, give 9 records.
std::string peopleHeadSharing(const L10n::Strings& strings, const std::vector<SharingAgreement>& partners,
                              std::int64_t people) {
  std::int64_t records = 0;
  for (const auto& agreement : partners) records += agreement.sent + agreement.received;
  // The local `records` hides the function of that name, hence the qualified call below.
  return L10n::peopleHeadSharing(strings, std::int64_t(partners.size()),
                                 strings.fill(L10n::libraryPeopleFormat, {PeopleWordsArgument::count("count", people)}),
                                 PeopleWords::records(strings, records));
}

std::string seriesHead(const L10n::Strings& strings, const std::vector<SeriesEntry>& series,
                       std::int64_t listedRecords) {
  // A set, so that a record found in two series counts once: {r1, r2} and {r2, r3} make 3.
  std::set<base::UUID> inSeries;
  for (const auto& entry : series) inSeries.insert(entry.recordIDs.begin(), entry.recordIDs.end());
  return L10n::seriesHead(
      strings,
      strings.fill(L10n::seriesCountFormat, {PeopleWordsArgument::count("count", std::int64_t(series.size()))}),
      strings.number(std::int64_t(inSeries.size())), records(strings, listedRecords));
}

// Chooses in the same order as `mergeQuestion`, user first, then different names, then one name,
// so the offer and the question that follows agree on the case.
std::string mergeOfferSentence(const L10n::Strings& strings, const PersonEntry& person, const PersonEntry& target) {
  using A = PeopleWordsArgument;
  if (target.isUser)
    return strings.fill(L10n::peopleMergeSentenceYouFormat,
                        {A::text("names", person.name), A::text("records", records(strings, person.records()))});
  if (Attendees::key(person.name) != Attendees::key(target.name))
    return strings.fill(L10n::peopleMergeSentenceFormat, {A::text("names", person.name), A::text("into", target.name)});
  // The catalogue's sentence for one name holds the name once.
  return strings.fill(L10n::peopleMergeSentenceSameNameFormat, {A::text("name", target.name)});
}

std::string mergeOfferButton(const L10n::Strings& strings, const PersonEntry& target) {
  using A = PeopleWordsArgument;
  return strings.fill(L10n::peopleMergeRowFormat,
                      {A::text("name", target.name), A::text("records", records(strings, target.records()))});
}

// With the user among the people, the others are the ones merged, so the user is not counted: the
// user, A and B give 2. Without the user all are counted, so A, B and C give 3.
std::string mergeSheetHeading(const L10n::Strings& strings, const std::vector<PersonEntry>& people) {
  using A = PeopleWordsArgument;
  if (peopleWordsUser(people))
    return strings.fill(L10n::peopleMergeSheetTitleYouFormat,
                        {A::count("count", std::int64_t(peopleWordsNames(people, true).size()))});
  return strings.fill(L10n::peopleMergeSheetTitleFormat, {A::count("count", std::int64_t(people.size()))});
}

// Lists the others by name; the user's own entry stays out of the list.
std::string mergeSheetYouKept(const L10n::Strings& strings, const std::vector<PersonEntry>& people) {
  return strings.fill(L10n::peopleMergeYouKeptFormat,
                      {PeopleWordsArgument::text("name", strings.list(peopleWordsNames(people, true)))});
}

std::string mergeSheetChoice(const L10n::Strings& strings, const PersonEntry& person) {
  using A = PeopleWordsArgument;
  return strings.fill(L10n::peopleMergeSheetChoiceFormat,
                      {A::text("name", person.name), A::text("records", records(strings, person.records()))});
}

// Names the people of a series by the first word of each name; a series without people gives an
// empty text.
std::string seriesWith(const L10n::Strings& strings, const SeriesEntry& series) {
  if (series.people.empty()) return {};
  std::vector<std::string> words;
  for (const auto& person : series.people) {
    const std::string_view name = person.name;
    const auto start = name.find_first_not_of(' ');
    if (start == std::string_view::npos) {
      words.push_back(person.name);  // a name of no word stays as it is
      continue;
    }
    // The word runs to the next space or to the end. For "  Ana Maria" the start is 2 and the end
    // 5, which gives "Ana"; "Bo" has no space after it and is taken whole. Only the plain space
    // separates words.
    const auto end = name.find(' ', start);
    words.emplace_back(name.substr(start, end == std::string_view::npos ? name.npos : end - start));
  }
  return strings.fill(L10n::seriesWithFormat, {PeopleWordsArgument::text("names", strings.list(words))});
}

// `merged` and `kept` matter only to a merge; a delete carries its own name, count and voice flag
// in the question.
QuestionTexts question(const L10n::Strings& strings, const PersonQuestion& question,
                       const std::optional<PersonEntry>& merged, const std::optional<PersonEntry>& kept) {
  using A = PeopleWordsArgument;
  if (const auto* merge = std::get_if<PersonQuestion::Merge>(&question.value))
    return mergeQuestion(strings, *merge, merged, kept);
  // What is not a merge must be a delete: `std::get` throws for any other kind, so a new question
  // needs its own branch above.
  const auto& remove = std::get<PersonQuestion::Delete>(question.value);
  std::string message =
      strings.fill(L10n::peopleDeleteMessageFormat,
                   {A::text("name", remove.name), A::text("records", records(strings, remove.records))});
  // The sentence about the voice is added only when there is one to lose.
  if (remove.hasVoice) message += " " + strings.words(L10n::peopleDeleteVoice);
  return {strings.fill(L10n::peopleDeleteTitleFormat, {A::text("name", remove.name)}), std::move(message)};
}

}  // namespace tallowmere::PeopleWords

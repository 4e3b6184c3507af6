#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/People/PeopleLine.hpp"
#include "core/People/PersonEntry.hpp"
#include "core/People/PersonQuestion.hpp"
#include "core/People/SeriesEntry.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "core/Store/People/PeopleActOutcome.hpp"

namespace tallowmere::L10n {
class Strings;
}

// The sentences of the people and series screens, their facts and their questions: pure
// functions of the entries and lines the people model hands out. Names and titles are only ever
// arguments of catalogue entries, never read as pattern. Main thread (the strings' locale).
namespace tallowmere::PeopleWords {

// "3 records", by the locale's plural rules.
std::string records(const L10n::Strings& strings, std::int64_t count);

// The person's name as the screens show it: the user who has set no name yet is "Me".
std::string name(const L10n::Strings& strings, const PersonEntry& entry);
// The facts' link to the person's records: "Show Ann’s Records", or the user's own.
std::string showRecords(const L10n::Strings& strings, const PersonEntry& entry);

// Why an act or its undo was refused.
std::string refusal(const L10n::Strings& strings, PeopleRefusal refusal);
// Why an act cannot run now; none for a running act, which disables without words.
std::optional<std::string> block(const L10n::Strings& strings, std::optional<PersonActBlock> block);

// The result line of the last people act.
std::string line(const L10n::Strings& strings, const PeopleLine& line);

// How a person took part: in every record (the user only), spoke and listed, spoke, listed, none.
// `everyRecord` is the number of the library's records not being recorded.
std::string part(const L10n::Strings& strings, const PersonEntry& entry, std::int64_t everyRecord);
// A person row's line: the part, with the every-meeting agreement with the person where it
// says something (sharing since the day it was agreed, paused by the person here, an ask of
// theirs still waiting for an answer); `sharing` is none for a person who is not a partner.
std::string partAndSharing(const L10n::Strings& strings, const PersonEntry& entry, std::int64_t everyRecord,
                           const std::optional<SharingAgreement>& sharing);

// The people screen's head: the whole library's people, whatever the find text and filter.
std::string peopleHead(const L10n::Strings& strings, std::int64_t people);
// The head under the sharing filter: how many of the library's people the account shares every
// meeting with, and the records that went either way between them.
std::string peopleHeadSharing(const L10n::Strings& strings, const std::vector<SharingAgreement>& partners,
                              std::int64_t people);
// The series screen's head: series, records in a series (each once), records of the library.
std::string seriesHead(const L10n::Strings& strings, const std::vector<SeriesEntry>& series,
                       std::int64_t listedRecords);

// The sentence under the merge offer of a rename: `person` would become `target`.
std::string mergeOfferSentence(const L10n::Strings& strings, const PersonEntry& person, const PersonEntry& target);
// The label of the merge offer's button: the target with its records.
std::string mergeOfferButton(const L10n::Strings& strings, const PersonEntry& target);

// The heading of the sheet that merges several people.
std::string mergeSheetHeading(const L10n::Strings& strings, const std::vector<PersonEntry>& people);
// Under that heading when the user is among them: the others are kept as the user.
std::string mergeSheetYouKept(const L10n::Strings& strings, const std::vector<PersonEntry>& people);
// One choice of that sheet: the name with its records.
std::string mergeSheetChoice(const L10n::Strings& strings, const PersonEntry& person);

// The people a series' meetings were held with: the first word of each name, joined.
std::string seriesWith(const L10n::Strings& strings, const SeriesEntry& series);

// The question asked before a people act: a title and a sentence of detail. A merge names the
// two people; where their names are one name, each is told apart by its last day (equal record
// counts) or its records. `merged` and `kept` are the entries of the two, when still known.
struct QuestionTexts {
  std::string title;
  std::string message;
  bool operator==(const QuestionTexts&) const = default;
};
QuestionTexts question(const L10n::Strings& strings, const PersonQuestion& question,
                       const std::optional<PersonEntry>& merged, const std::optional<PersonEntry>& kept);

}  // namespace tallowmere::PeopleWords

/*
 * Turns the facts of merging, exporting and the people and series screens into finished sentences,
 * holding no state of its own. Each sentence is made by packing values into named arguments and
 * handing them with a format key to Strings::fill, which checks names and kinds against the key's
 * signature and answers the key's literal on a mismatch. A number goes in either as a count, which
 * the formatter can use to choose a plural form, or as text already written by Strings::number,
 * which it cannot.
 */
#include "core/Localization/Sentences/MergeExportPeopleSentences.hpp"

#include "core/Localization/Keys.hpp"

namespace tallowmere::L10n {
namespace {

using A = Argument;

// Three texts in the order the key takes them.
std::string three(const Strings& strings, FormatKey key, const char* first, std::string_view a, const char* second,
                  std::string_view b, const char* third, std::string_view c) {
  // fill pairs arguments with placeholders by name, so each name must stand beside its own value.
  // Two swapped texts would pass the signature check unnoticed.
  return strings.fill(key, {A::text(first, a), A::text(second, b), A::text(third, c)});
}

// How far a merge has come, in the locale's digits.
std::string progress(const Strings& strings, FormatKey key, std::int64_t joined, std::int64_t of) {
  // Both numbers go in as text, so a key passed here must not declare joined or of as a count, or
  // fill answers its literal.
  return strings.fill(key, {A::text("joined", strings.number(joined)), A::text("of", strings.number(of))});
}

}  // namespace

std::string merging(const Strings& strings, std::int64_t joined, std::int64_t of) {
  return progress(strings, mergingFormat, joined, of);
}

std::string mergeProgressFacts(const Strings& strings, std::int64_t joined, std::int64_t of) {
  return progress(strings, mergeProgressFactsFormat, joined, of);
}

std::optional<std::string> mergeRefusal(const Strings& strings, const std::optional<MergeRefusal>& refusal) {
  // No refusal and a refusal without words here both end as nullopt, so the result alone does not
  // tell a caller that a merge may start.
  if (!refusal) return std::nullopt;
  using R = MergeRefusal;
  const auto& reason = refusal->reason;
  if (std::holds_alternative<R::Busy>(reason)) return strings.words(mergeRefusedBusy);
  if (std::holds_alternative<R::AwaitingTranscribe>(reason)) return strings.words(mergeRefusedTranscribe);
  if (std::holds_alternative<R::NewerFormat>(reason)) return strings.words(mergeRefusedNewer);
  if (std::holds_alternative<R::Unreachable>(reason)) return strings.words(mergeRefusedUnreachable);
  if (std::holds_alternative<R::RecordedElsewhere>(reason)) return strings.words(mergeRefusedElsewhere);
  // Reached by a reason that none of the tests above names. An alternative added to the variant
  // ends here too, without a compile error.
  return std::nullopt;
}

std::string mergeMessage(const Strings& strings, std::string_view title, std::string_view length, std::int64_t count) {
  // The undo words are a separate plain key added after one space, so they close the message even
  // when the filling falls back to the key's literal.
  return strings.fill(mergeMessageFormat,
                      {A::text("title", title), A::text("length", length), A::text("count", strings.number(count))}) +
         " " + strings.words(mergeUndo);
}

std::string exportAllSummary(const Strings& strings, std::int64_t records, std::string_view size) {
  // The inner fill makes the phrase for the number of records, passed as a count so that a plural
  // can follow it. The outer fill then sets that finished phrase in as plain text.
  return strings.fill(
      exportAllSummaryFormat,
      {A::text("records", strings.fill(exportAllRecordsFormat, {A::count("count", records)})), A::text("size", size)});
}

std::string exportAllDownloading(const Strings& strings, std::string_view title, std::string_view done,
                                 std::string_view total) {
  return three(strings, exportAllDownloadingFormat, "title", title, "done", done, "total", total);
}

std::string exportAllStoppedWhere(const Strings& strings, std::int64_t written, std::string_view folder,
                                  std::string_view in) {
  // Zero takes a key that is filled without a number; any other value goes to the counted
  // sentence.
  if (written == 0)
    return strings.fill(exportAllStoppedWhereNoneFormat, {A::text("folder", folder), A::text("in", in)});
  return strings.fill(exportAllStoppedWhereFormat,
                      {A::count("written", written), A::text("folder", folder), A::text("in", in)});
}

std::string peopleHeadSharing(const Strings& strings, std::int64_t shown, std::string_view people,
                              std::string_view records) {
  return strings.fill(peopleHeadSharingFormat, {A::text("shown", strings.number(shown)), A::text("people", people),
                                                A::text("records", records)});
}

std::string peopleLineRenamed(const Strings& strings, std::string_view from, std::string_view to,
                              std::string_view records) {
  return three(strings, peopleLineRenamedFormat, "from", from, "to", to, "records", records);
}

std::string peopleLineMerged(const Strings& strings, std::string_view name, std::string_view into,
                             std::string_view records) {
  return three(strings, peopleLineMergedFormat, "name", name, "into", into, "records", records);
}

std::string peopleLineMergedSeveral(const Strings& strings, std::string_view names, std::string_view into,
                                    std::string_view records) {
  return three(strings, peopleLineMergedSeveralFormat, "names", names, "into", into, "records", records);
}

std::string peopleMergeMessage(const Strings& strings, std::string_view name, std::string_view records,
                               std::string_view into) {
  // Here records comes before into, while peopleLineMerged takes into before records. All three
  // are string views, so a mix-up at the call compiles.
  return three(strings, peopleMergeMessageFormat, "name", name, "records", records, "into", into);
}

std::string peopleMergeMessageSameName(const Strings& strings, std::string_view merged, std::string_view kept,
                                       std::string_view records) {
  return three(strings, peopleMergeMessageSameNameFormat, "merged", merged, "kept", kept, "records", records);
}

std::string seriesHead(const Strings& strings, std::string_view series, std::string_view inSeries,
                       std::string_view records) {
  return three(strings, seriesHeadFormat, "series", series, "inSeries", inSeries, "records", records);
}

}  // namespace tallowmere::L10n

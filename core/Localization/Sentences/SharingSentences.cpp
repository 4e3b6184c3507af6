/*
 * Words the questions asked before shared records are deleted, the route a share took and the
 * alert for deletions held back. Names pass through Strings::list before they enter a sentence as
 * one text, and a small helper chooses between a key for one name and a key for several. The alert
 * reads the variant inside the question and builds title and body separately from its counts and
 * flags.
 */
#include "core/Localization/Sentences/SharingSentences.hpp"

#include "core/Localization/Keys.hpp"

namespace tallowmere::L10n {
namespace {

using A = Argument;

// The key for one must declare a text called name and the key for many a text called names, or
// fill answers the literal. An empty list takes the many key with an empty text, because
// Strings::list gives nothing for no items.
std::string oneOrMany(const Strings& strings, const std::vector<std::string>& names, FormatKey one, FormatKey many) {
  if (names.size() == 1) return strings.fill(one, {A::text("name", names.front())});
  return strings.fill(many, {A::text("names", strings.list(names))});
}

}  // namespace

std::string deleteSharedLead(const Strings& strings, const std::vector<std::string>& names) {
  return strings.fill(deleteSharedLeadFormat, {A::text("names", strings.list(names))});
}

std::string libraryDeleteSharedMany(const Strings& strings, const std::vector<std::string>& names) {
  return strings.fill(libraryDeleteSharedManyFormat, {A::text("names", strings.list(names))});
}

std::string deleteSharedWaiting(const Strings& strings, const std::vector<std::string>& names) {
  return oneOrMany(strings, names, deleteSharedWaitingFormat, deleteSharedWaitingManyFormat);
}

std::string deleteSharedOpened(const Strings& strings, const std::vector<std::string>& names) {
  return oneOrMany(strings, names, deleteSharedOpenedFormat, deleteSharedOpenedManyFormat);
}

std::string deleteSharedKeepMineDetail(const Strings& strings, const std::vector<std::string>& names) {
  return oneOrMany(strings, names, deleteSharedKeepMineDetailFormat, deleteSharedKeepMineDetailManyFormat);
}

std::string deleteOngoingKeepMineDetail(const Strings& strings, const std::vector<std::string>& names) {
  return oneOrMany(strings, names, deleteOngoingKeepMineDetailFormat, deleteOngoingKeepMineDetailManyFormat);
}

std::string sharingStopRecords(const Strings& strings, std::int64_t total, std::int64_t mine, std::int64_t theirs) {
  // The three numbers are passed on as given; nothing here checks that mine and theirs add up to
  // total.
  return strings.fill(sharingStopRecordsFormat,
                      {A::count("total", total), A::count("mine", mine), A::count("theirs", theirs)});
}

std::string shareVia(const Strings& strings, ShareSentVia via) {
  switch (via) {
    case ShareSentVia::messages:
      return strings.words(shareViaMessages);
    case ShareSentVia::mail:
      return strings.words(shareViaMail);
    case ShareSentVia::copy:
      return strings.words(shareViaCopy);
    case ShareSentVia::other:
      return strings.words(shareViaOther);
  }
  // The switch has no default, so a compiler that warns about unhandled enumerators can point out
  // a new one. This return covers a value outside the four.
  return strings.words(shareViaOther);
}

TitleAndBody deletionAlert(const Strings& strings, const HeldDeletionQuestion& question) {
  if (const auto* one = std::get_if<HeldDeletionQuestion::OneShared>(&question.kind)) {
    // An empty title would leave a gap in the sentence, so the words for an untitled record stand
    // in.
    const auto title = one->title.empty() ? strings.words(libraryUntitled) : one->title;
    // A known name wins even when received is set; only without one does received decide the body.
    return {strings.fill(deletionAlertOneTitleFormat, {A::text("title", title)}),
            one->otherName  ? strings.fill(deletionAlertOneKnownFormat, {A::text("name", *one->otherName)})
            : one->received ? strings.words(deletionAlertOneBySender)
                            : strings.words(deletionAlertOneUnknown)};
  }
  if (const auto* several = std::get_if<HeldDeletionQuestion::SeveralShared>(&question.kind)) {
    return {strings.fill(deletionAlertSeveralTitleFormat, {A::count("count", several->count)}),
            strings.words(several->allReceived ? deletionAlertSeveralBySenders : deletionAlertSeveralBody)};
  }
  // Many has to be the only alternative left here, since std::get throws on a different one.
  const auto& many = std::get<HeldDeletionQuestion::Many>(question.kind);
  // The title hands its count to the formatter, but the body is plain words and needs its own
  // test: 1 takes the One key, 0 or 5 the other.
  return {strings.fill(deletionAlertManyTitleFormat, {A::count("count", many.count)}),
          strings.words(many.count == 1 ? deletionAlertManyBodyOne : deletionAlertManyBody)};
}

}  // namespace tallowmere::L10n

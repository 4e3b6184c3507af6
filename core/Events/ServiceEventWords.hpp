/*
 * Gives the closed sets of values that events about the account's service can carry, and the word
 * each value is written as. Every enumeration but SyncFailure has its own Words specialisation, a
 * constexpr table that pairs each enumerator with its word; the event builders pass such values to
 * usage::token to get the token they put in an event. SyncFailure is turned into an ErrorCode by
 * error instead. A new enumerator needs its row and a larger array size in the same change.
 */
#pragma once

#include <cstdint>

#include "core/Events/WordList.hpp"
#include "core/Logging/ErrorCode.hpp"

// The words of what usage events tell of the account's service: sharing, reports, device
// approval, held deletions and sync.
namespace tallowmere::usage {

enum class ShareSizeBucket { under1MB, upTo10MB, upTo100MB, over100MB };
enum class SharingBy { me, them };
// Two of the three results add nothing, so the event that carries this tells of tries and not only
// of pictures.
enum class ReportScreenshotResult { added, nothingToTake, failed };
enum class ReportImageResult { added, notImage, tooLarge, limit };
enum class ApprovalDeviceKind { mac, iphone, web };
enum class ApprovalAnswerWord { approved, notMe, wrongCodes, expired };
enum class ShareViaWord { messages, mail, copy, other };
enum class HeldDeletionWord { sharedUnproved, many };
enum class ShareKindWord { link, standing };
enum class ReportStatusWord { received, acknowledged, waiting, inSprint, fixed, notABug, closed };
enum class SyncFailure { unreachable, refused };

// The enumerator names the upper bound alone, the word both ends: 5,000,000 bytes are 5 decimal
// megabytes, which belong to upTo10MB and are written 1mb_to_10mb.
template <>
struct Words<ShareSizeBucket> {
  // More rows than the size do not compile, but fewer can pass, with the last ones initialised
  // from empty braces, so the size and the rows have to be counted together.
  static constexpr std::array<WordCase<ShareSizeBucket>, 4> cases{{
      {ShareSizeBucket::under1MB, "under_1mb"},
      {ShareSizeBucket::upTo10MB, "1mb_to_10mb"},
      {ShareSizeBucket::upTo100MB, "10mb_to_100mb"},
      {ShareSizeBucket::over100MB, "over_100mb"},
  }};
};

template <>
struct Words<SharingBy> {
  static constexpr std::array<WordCase<SharingBy>, 2> cases{{
      {SharingBy::me, "me"},
      {SharingBy::them, "them"},
  }};
};

template <>
struct Words<ReportScreenshotResult> {
  static constexpr std::array<WordCase<ReportScreenshotResult>, 3> cases{{
      {ReportScreenshotResult::added, "added"},
      {ReportScreenshotResult::nothingToTake, "nothing_to_take"},
      {ReportScreenshotResult::failed, "failed"},
  }};
};

template <>
struct Words<ReportImageResult> {
  static constexpr std::array<WordCase<ReportImageResult>, 4> cases{{
      {ReportImageResult::added, "added"},
      {ReportImageResult::notImage, "not_image"},
      {ReportImageResult::tooLarge, "too_large"},
      {ReportImageResult::limit, "limit"},
  }};
};

template <>
struct Words<ApprovalDeviceKind> {
  static constexpr std::array<WordCase<ApprovalDeviceKind>, 3> cases{{
      {ApprovalDeviceKind::mac, "mac"},
      {ApprovalDeviceKind::iphone, "iphone"},
      {ApprovalDeviceKind::web, "web"},
  }};
};

template <>
struct Words<ApprovalAnswerWord> {
  static constexpr std::array<WordCase<ApprovalAnswerWord>, 4> cases{{
      {ApprovalAnswerWord::approved, "approved"},
      {ApprovalAnswerWord::notMe, "not_me"},
      {ApprovalAnswerWord::wrongCodes, "wrong_codes"},
      {ApprovalAnswerWord::expired, "expired"},
  }};
};

template <>
struct Words<ShareViaWord> {
  static constexpr std::array<WordCase<ShareViaWord>, 4> cases{{
      {ShareViaWord::messages, "messages"},
      {ShareViaWord::mail, "mail"},
      {ShareViaWord::copy, "copy"},
      {ShareViaWord::other, "other"},
  }};
};

template <>
struct Words<HeldDeletionWord> {
  static constexpr std::array<WordCase<HeldDeletionWord>, 2> cases{{
      {HeldDeletionWord::sharedUnproved, "shared_unproved"},
      {HeldDeletionWord::many, "many"},
  }};
};

template <>
struct Words<ShareKindWord> {
  static constexpr std::array<WordCase<ShareKindWord>, 2> cases{{
      {ShareKindWord::link, "link"},
      {ShareKindWord::standing, "standing"},
  }};
};

// The words are what gets recorded. An enumerator can be renamed freely, but a changed word, such
// as another for in_sprint, would part new events from those already gathered.
template <>
struct Words<ReportStatusWord> {
  static constexpr std::array<WordCase<ReportStatusWord>, 7> cases{{
      {ReportStatusWord::received, "received"},
      {ReportStatusWord::acknowledged, "acknowledged"},
      {ReportStatusWord::waiting, "waiting"},
      {ReportStatusWord::inSprint, "in_sprint"},
      {ReportStatusWord::fixed, "fixed"},
      {ReportStatusWord::notABug, "not_a_bug"},
      {ReportStatusWord::closed, "closed"},
  }};
};

// Why sync stopped short; written as the dotted code of its error.
ErrorCode error(SyncFailure failure);
// Sizes in decimal bytes, each bucket named by its upper bound.
ShareSizeBucket shareSizeBucket(std::int64_t bytes);

}  // namespace tallowmere::usage

/*
 * Chooses the catalogue entries for the kind of notification held in the variant and fills in its
 * values. Each branch gives a title and a body; the two report kinds leave the body empty, and a
 * saved transcript has its file name alone as the body. Nothing is kept between calls, so the
 * result depends only on the strings and the notification passed in.
 */
#include "app/Shell/NotificationWords.hpp"

#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/AccountAndNotificationSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

NotificationText notificationWords(const L10n::Strings& strings, const AppNotification& notification) {
  using N = AppNotification;
  using L10n::Argument;
  // The lambda is instantiated once for each alternative, and std::visit needs the same return
  // type from all of them. The stated NotificationText gives that, and lets each branch return a
  // bare braced pair in the order title, body.
  return std::visit(
      [&](const auto& value) -> NotificationText {
        using T = std::decay_t<decltype(value)>;
        // Branches that do not match T are discarded at compile time, so each may read members
        // that only its own alternative has, such as value.reason here. The last else tests no
        // type: an alternative added to the variant without a branch of its own would still
        // compile and show the signed-out words.
        if constexpr (std::is_same_v<T, N::TranscriptionFailed>)
          return {strings.words(L10n::notificationFailedTitle),
                  L10n::notificationFailedBody(strings, value.reason, value.name)};
        else if constexpr (std::is_same_v<T, N::TranscriptSaved>)
          return {strings.words(L10n::notificationSavedTitle), value.fileName};
        else if constexpr (std::is_same_v<T, N::TranscriptNeedsNames>)
          return {strings.words(L10n::notificationNeedsNamesTitle),
                  strings.fill(L10n::notificationNeedsNamesBodyFormat,
                               {Argument::count("count", value.count), Argument::text("name", value.name)})};
        else if constexpr (std::is_same_v<T, N::RecordingStopped>)
          return {strings.words(L10n::notificationStoppedTitle),
                  strings.fill(L10n::notificationStoppedBodyFormat, {Argument::count("hours", value.hours)})};
        else if constexpr (std::is_same_v<T, N::MicrophoneFellBack>)
          return {strings.words(L10n::notificationFellBackTitle),
                  strings.fill(L10n::notificationFellBackBodyFormat,
                               {Argument::text("time", ElapsedClock::panel(value.at))})};
        else if constexpr (std::is_same_v<T, N::ReportReply>)
          return {strings.words(L10n::notificationReportReplyTitle), {}};
        else if constexpr (std::is_same_v<T, N::ReportStatus>)
          return {strings.fill(L10n::notificationReportStatusTitleFormat, {Argument::text("support", value.supportID)}),
                  {}};
        else if constexpr (std::is_same_v<T, N::EditKeptAside>)
          return {strings.words(L10n::notificationKeptAsideTitle),
                  strings.fill(value.deletedElsewhere ? L10n::notificationKeptInTrashBodyFormat
                                                      : L10n::notificationKeptAsideBodyFormat,
                               {Argument::text("name", value.name)})};
        else if constexpr (std::is_same_v<T, N::ServiceDoubleCode>)
          return {strings.fill(L10n::notificationServiceCodeTitleFormat, {Argument::text("code", value.code)}),
                  strings.words(L10n::notificationServiceCodeBody)};
        else if constexpr (std::is_same_v<T, N::OpensAtLogin>)
          return {strings.words(L10n::notificationOpensAtLoginTitle),
                  strings.words(L10n::notificationOpensAtLoginBody)};
        else
          return {strings.words(L10n::notificationSignedOutTitle), strings.words(L10n::notificationSignedOutBody)};
      },
      notification.value);
}

}  // namespace tallowmere::app

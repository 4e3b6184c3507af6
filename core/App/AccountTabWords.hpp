#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/AccountModel/SyncLooks.hpp"
#include "core/AccountModel/SyncStatus.hpp"
#include "core/App/ServiceWords.hpp"

namespace tallowmere {
namespace L10n {
class Strings;
}

// What the account tab's lines say, made without a widget.
namespace AccountTabWords {

using Moment = std::chrono::system_clock::time_point;

// When the recovery key was made (else when it was given), as a long date, and whether the
// service keeps a copy; empty when neither date is known.
std::string recoveryKey(const std::optional<Moment>& madeAt, const std::optional<Moment>& givenAt,
                        std::optional<bool> hasCopy, const L10n::Strings& strings);

// What sync is doing at `now`, in the words of the service in use. A moment ahead of the clock
// reads as the present.
std::string syncState(const SyncStatus& status, Moment now, const L10n::Strings& strings,
                      const ServiceWords& service = {});

// "2 minutes ago" in the words' locale: the largest whole unit of the distance back from `now`.
std::string relativeTime(Moment at, Moment now, const std::string& locale);
// "in 2 minutes": the same for a moment ahead of `now`; one behind it reads as "in 0 seconds".
std::string relativeTimeAhead(Moment at, Moment now, const std::string& locale);

// When this computer last looked at the service and when it looks next; empty before the first
// look, and the looking itself while a look is under way.
std::string syncLooks(const SyncLooks& looks, Moment now, const L10n::Strings& strings);

// That this computer's clock is off from the service's by `minutes` (above 0: ahead), in whole
// hours from two hours on, and what that does to edits made at once elsewhere; empty when none.
std::string clockOff(const std::optional<std::int64_t>& minutes, const L10n::Strings& strings);

// The people every meeting is shared with, in the plural the words' language wants.
std::string sharingWith(std::int64_t count, const L10n::Strings& strings);

}  // namespace AccountTabWords
}  // namespace tallowmere

#pragma once

#include <memory>
#include <optional>

#include "app/Sharing/EveryMeetingHeadLines.hpp"
#include "app/Sharing/EveryMeetingOfferRows.hpp"
#include "app/Sharing/SharingFactsGroup.hpp"
#include "base/UUID.hpp"
#include "core/Shares/ShareRefusal.hpp"

namespace tallowmere {
class LibraryModel;
struct SharingPartner;
}  // namespace tallowmere

// What the sharing views show of the library model, and their acts as calls of the model: the one
// place where the model's values become the views' and a view's answer reaches the model.
namespace tallowmere::app::LibrarySharingViews {

// The every-meeting lines of a record's heading.
EveryMeetingHeadLines::Lines headLines(LibraryModel& library, const base::UUID& recordID);
EveryMeetingHeadLines::Acts headLineActs(const std::shared_ptr<LibraryModel>& library, const base::UUID& recordID);
// The partners to offer every-meeting sharing to, in a record's facts.
std::vector<EveryMeetingOfferRows::Partner> offers(LibraryModel& library, const base::UUID& recordID);
// The sharing block of a person's facts; none without an agreement with them.
std::optional<SharingFactsGroup::Partner> factsPartner(const SharingPartner& partner);
SharingFactsGroup::Acts factsActs(const std::shared_ptr<LibraryModel>& library);
// A view's finished act, as the model's answer of a sharing action.
std::function<void(SharesDone)> answered(SharingDone done);

}  // namespace tallowmere::app::LibrarySharingViews

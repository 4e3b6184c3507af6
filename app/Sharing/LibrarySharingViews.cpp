/*
 * Joins the library model to the every-meeting views, in both directions. One set of functions
 * reads the model's sharing state and copies it into the plain values the views show; the other
 * makes the acts the views call, which pass a press on to the model and bring its outcome back as
 * success or failure. The acts hold the model weakly, so a view that is still open does not keep
 * the library alive, and a press after the library has gone reaches nothing.
 */
#include "app/Sharing/LibrarySharingViews.hpp"

#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharing.hpp"

namespace tallowmere::app::LibrarySharingViews {

// Narrows the model's outcome to the yes or no the views understand: a value means success, and
// the reason for a failure is dropped. An empty done is allowed.
std::function<void(SharesDone)> answered(SharingDone done) {
  return [done = std::move(done)](SharesDone outcome) {
    if (done) done(outcome.has_value());
  };
}

namespace {

// The two answers to an every-meeting offer, the same from the offer's rows and the facts block.
std::function<void(const base::UUID&, SharingDone)> notNowAct(std::weak_ptr<LibraryModel> weak) {
  return [weak](const base::UUID& agreementID, SharingDone done) {
    if (auto model = weak.lock()) model->sharing().notNowEveryMeeting(agreementID, answered(std::move(done)));
  };
}

std::function<void(const base::UUID&, SharingDone)> agreeAct(std::weak_ptr<LibraryModel> weak) {
  return [weak](const base::UUID& agreementID, SharingDone done) {
    if (auto model = weak.lock()) model->sharing().agreeEveryMeeting(agreementID, answered(std::move(done)));
  };
}

}  // namespace

// Takes a snapshot for one record. It must be taken again after a change in the model;
// EveryMeetingHeadLines::show() then finds out whether anything differs.
EveryMeetingHeadLines::Lines headLines(LibraryModel& library, const base::UUID& recordID) {
  EveryMeetingHeadLines::Lines lines;
  // A request may have no agreement yet. Its row then carries no ID and the view leaves out the
  // cancel link.
  for (const auto& partner : library.sharing().everyMeetingWaiting(recordID))
    lines.waiting.push_back({.personID = partner.personID,
                             .name = partner.name,
                             .agreementID = partner.agreement ? std::optional(partner.agreement->id) : std::nullopt});
  if (const auto kept = library.sharing().keptBackLine(recordID))
    lines.keptBack = EveryMeetingHeadLines::KeptBack{.names = kept->names, .keptBack = kept->keptBack};
  lines.agreedWaiting = library.sharing().everyMeetingAgreedWaiting(recordID);
  if (const auto ask = library.sharing().everyMeetingAsk(recordID))
    lines.ask = EveryMeetingHeadLines::Ask{.agreementID = ask->agreementID, .name = ask->name};
  return lines;
}

// setKeptBack is bound to this record, so another record needs acts of its own. The others are
// told their agreement on each call.
EveryMeetingHeadLines::Acts headLineActs(const std::shared_ptr<LibraryModel>& library, const base::UUID& recordID) {
  std::weak_ptr<LibraryModel> weak = library;
  return {.cancelWaiting =
              [weak](const base::UUID& agreementID, SharingDone done) {
                // Cancelling a waiting request is a Stop on its agreement that leaves shared
                // records undeleted, sent with no person ID.
                if (auto model = weak.lock())
                  model->sharing().changeEveryMeeting(agreementID, {SharingChange::Stop{.deleteShared = false}},
                                                      std::nullopt, answered(std::move(done)));
              },
          .setKeptBack =
              [weak, recordID](bool keptBack) {
                if (auto model = weak.lock()) model->sharing().setKeptBack(keptBack, recordID);
              },
          .notNow = notNowAct(weak),
          .agree = agreeAct(weak)};
}

std::vector<EveryMeetingOfferRows::Partner> offers(LibraryModel& library, const base::UUID& recordID) {
  std::vector<EveryMeetingOfferRows::Partner> partners;
  for (const auto& partner : library.sharing().everyMeetingOffer(recordID))
    partners.push_back({.personID = partner.personID, .name = partner.name});
  return partners;
}

// The facts group shows agreements, so a partner without one gives nothing and the caller has to
// skip it.
std::optional<SharingFactsGroup::Partner> factsPartner(const SharingPartner& partner) {
  if (!partner.agreement) return std::nullopt;
  return SharingFactsGroup::Partner{
      .personID = partner.personID, .name = partner.name, .agreement = *partner.agreement};
}

// Unlike headLineActs(), nothing here is tied to a record: each call brings its agreement or
// person, so one set serves any record.
SharingFactsGroup::Acts factsActs(const std::shared_ptr<LibraryModel>& library) {
  std::weak_ptr<LibraryModel> weak = library;
  return {.change =
              [weak](const base::UUID& agreementID, const SharingChange& change,
                     const std::optional<base::UUID>& personID, SharingDone done) {
                if (auto model = weak.lock())
                  model->sharing().changeEveryMeeting(agreementID, change, personID, answered(std::move(done)));
              },
          .askEveryMeeting =
              [weak](const base::UUID& personID) {
                // This only passes the wish to ask on to the model. It takes no done, so the view
                // hears of no outcome.
                if (auto model = weak.lock()) model->sharing().requestEveryMeetingAsk(personID);
              },
          .notNow = notNowAct(weak),
          .agree = agreeAct(weak)};
}

}  // namespace tallowmere::app::LibrarySharingViews

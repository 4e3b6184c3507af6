// Making a link share of the open record, the sent line under it, and noting how the link went.
#include "base/Text.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharesPass.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/ShareCandidate.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace tallowmere {

namespace {

// Makes a link share in steps: check that sharing is possible, settle the recipient, have the pass
// make the link, then note the consent, show the sent line and start a pass to send it. The
// callbacks hold the model weakly and do nothing once it is gone, so `done` may never be called.
// The sent line belongs to one share id, and later updates touch it only while it still shows that
// share.
SharesFailure linkRefused(ShareRefusal why) { return SharesFailure{why}; }

}  // namespace

void LibrarySharing::makeShare(const std::optional<ShareCandidate>& candidate, const std::string& typedName,
                               ShareChoice choice, const std::string& site,
                               std::function<void(SharesResult<MadeShare>)> done) {
  auto store = sharingStore();
  auto pass = sharesPass();
  if (shareAvailability() != ShareAvailability::available || !model_.open() || !store || !pass)
    return done(std::unexpected(linkRefused(ShareRefusal::notAllowed)));
  const auto moment = host_.now();
  // The id and image count are taken now, because another record may be open by the time the link
  // is made.
  const auto recordID = model_.open()->id;
  const auto images = sharePictures();

  ShareCandidate recipient;
  if (candidate) {
    recipient = *candidate;
  } else {
    const auto name = std::string(base::trimmed(typedName, base::asciiWhiteSpace));
    // A typed name of only white space is empty after trimming and is refused before the store is
    // asked to find or make a person.
    if (name.empty()) return done(std::unexpected(linkRefused(ShareRefusal::unreadable)));
    auto person = store->persons().findOrMakePerson(name, moment);
    if (!person || person->isUser) return done(std::unexpected(linkRefused(ShareRefusal::unreadable)));
    // The name comes from the person found or made, not from the typed text, so the ledger and the
    // sent line use the stored one.
    recipient = {person->id, person->name};
  }
  // An ask goes along only if every meeting was chosen and sharing is not already on with this
  // person. Choosing it again for someone whose sharing is on makes a plain link share.
  const bool asksOngoing = choice == ShareChoice::everyMeeting && !sharesEveryMeeting(recipient.personID);

  auto made = [weak = model_.weak_from_this(), pass, store, recordID, recipient, images, moment,
               done = std::move(done)](SharesResult<MadeLinkShare> result) {
    auto model = weak.lock();
    if (!model) return;
    // On failure nothing is written to the ledger and the sent line stays as it was.
    if (!result) return done(std::unexpected(result.error()));
    // The consent record is written only after the link exists. A record with three images is
    // noted as one transcript, one details and three images.
    if (const auto& ledger = model->app().environment().consentLedger)
      (void)ledger->record(marlowgate::ShareRecord{.purpose = purposeID(TallowmerePurpose::sharing),
                                                   .recipient = recipient.name,
                                                   .sent = {{"transcript", 1}, {"details", 1}, {"images", images}},
                                                   .at = moment,
                                                   .reference = std::nullopt,
                                                   .wordsVersion = std::nullopt});
    SentLine line{recordID, result->row.id, recipient.name, std::nullopt, pass->offline()};
    // The line must be set before the pass starts, since the pass's callback compares its share id
    // with the line on show.
    model->sharing().sentLine.set(line);
    model->sharing().bumpShares();
    // One pass sends the share now; afterwards the line says whether it still waits, unless the
    // person made another share, withdrew this one or moved on meanwhile.
    pass->pass([weak, store, shareID = line.shareID] {
      auto model = weak.lock();
      if (!model || !*model->sharing().sentLine || (*model->sharing().sentLine)->shareID != shareID) return;
      // The row is read again after the pass: still pending means offline. A row that can no
      // longer be found counts as not waiting.
      auto row = store->shares().share(shareID);
      model->sharing().sentLine.change(
          [&](std::optional<SentLine>& shown) { shown->offline = row && row->state == ShareState::pending; });
      model->sharing().bumpShares();
    });
    // This comes last because it moves the line away; the callback above took its own copy of the
    // share id.
    done(MadeShare{std::move(line), std::move(result->link)});
  };
  pass->makeLinkShare(recordID, recipient.personID, true, asksOngoing, site, std::move(made));
}

bool LibrarySharing::shareSheetOffline() const {
  auto pass = sharesPass();
  return pass && pass->offline();
}

void LibrarySharing::linkSent(const base::UUID& shareID, ShareSentVia via) {
  auto noted = [weak = model_.weak_from_this(), shareID, via] {
    auto model = weak.lock();
    if (!model) return;
    // The person may have made another share since, and that share's line must not take over this
    // one's way of sending.
    if (*model->sharing().sentLine && (*model->sharing().sentLine)->shareID == shareID)
      model->sharing().sentLine.change([&](std::optional<SentLine>& line) { line->via = via; });
    model->sharing().bumpShares();
  };
  // With a pass, the line changes only after the pass calls back. Without one, nothing is handed
  // on to be stored and the line on show is updated at once.
  if (auto pass = sharesPass())
    pass->setSentVia(via, shareID, std::move(noted));
  else
    noted();
}

}  // namespace tallowmere

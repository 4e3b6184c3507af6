/*
 * Shows the sharing sheets in one slot and joins their callbacks to the library model. Each sheet
 * gets its callbacks at construction, before its own pointer exists, so the close callback reads
 * that pointer from a shared cell filled just afterwards. A successful share closes its sheet,
 * stores the ID and link, and opens the link menu, whose choice goes back to the model. The
 * question about a renamed partner is driven by repeated reports instead, and remembers which
 * share it is showing.
 */
#include "app/Sharing/ShareFlow.hpp"

#include <QPointer>
#include <QWidget>
#include <variant>

#include "app/Sharing/EveryMeetingAskSheet.hpp"
#include "app/Sharing/LibrarySharingViews.hpp"
#include "app/Sharing/RenamedAwaySheet.hpp"
#include "app/Sharing/ShareAskSheet.hpp"
#include "app/Sharing/ShareSheet.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// The close of a sheet, holding the flow weakly and naming the sheet it closes.
template <typename Sheet>
std::function<void()> shareFlowClose(std::weak_ptr<ShareFlow> flow, std::shared_ptr<QPointer<Sheet>> sheet) {
  // The cell is read when the callback runs, not when it is made; it is a QPointer, so it holds
  // null once the sheet has been destroyed.
  return [flow, sheet] {
    if (auto held = flow.lock()) held->sheets().close(sheet->data());
  };
}

}  // namespace

std::shared_ptr<ShareFlow> ShareFlow::make(Setup setup) {
  // The constructor is private, so std::make_shared cannot reach it. The shared owner is required:
  // without one, `weak_from_this` gives an empty pointer and the callbacks would do nothing.
  return std::shared_ptr<ShareFlow>(new ShareFlow(std::move(setup)));
}

// `menu_` reads from `setup_`, not from the moved argument, which works because `setup_` is
// declared first. The strings must not be null and must outlive the flow, as the menu keeps a
// reference to them.
ShareFlow::ShareFlow(Setup setup) : setup_(std::move(setup)), menu_(*setup_.strings, setup_.sender) {}

void ShareFlow::ask() {
  if (!setup_.window) return;
  auto shown = std::make_shared<QPointer<ShareAskSheet>>();
  std::weak_ptr<ShareFlow> weak = weak_from_this();
  auto* sheet = new ShareAskSheet(*setup_.strings, setup_.appearance,
                                  {.decide =
                                       [weak](bool share) {
                                         if (auto flow = weak.lock())
                                           flow->setup_.library->sharing().decideSharing(share);
                                       },
                                   .close = shareFlowClose(weak, shown)},
                                  setup_.window);
  *shown = sheet;
  sheets_.show(sheet);
}

void ShareFlow::share() {
  if (!setup_.window) return;
  auto& library = *setup_.library;
  const auto& open = library.open();
  auto shown = std::make_shared<QPointer<ShareSheet>>();
  std::weak_ptr<ShareFlow> weak = weak_from_this();
  ShareSheet::Acts acts{
      .everyMeetingOn =
          [weak](const base::UUID& personID) {
            // This and the next question ask the model anew at each call, whereas the people,
            // pictures and offline state below are read once, when the sheet is built.
            auto flow = weak.lock();
            return flow && flow->setup_.library->sharing().sharesEveryMeeting(personID);
          },
      .isPartner =
          [weak](const base::UUID& personID) {
            auto flow = weak.lock();
            return flow && flow->setup_.library->sharing().sharingPartner(personID).has_value();
          },
      .send =
          [weak, shown](const ShareSheet::Send& send, std::function<void(std::optional<std::string>)> done) {
            auto flow = weak.lock();
            if (!flow) return done(std::nullopt);
            // Noted now because `send` is only a reference and the model's answer may come after
            // it has gone. No chosen person means the name was typed.
            const bool typed = !send.chosen;
            flow->setup_.library->sharing().makeShare(
                send.chosen, send.typed, send.scope, flow->setup_.site,
                [weak, shown, typed, done = std::move(done)](SharesResult<LibrarySharing::MadeShare> made) {
                  auto flow = weak.lock();
                  if (!flow) return done(std::nullopt);
                  if (made) {
                    // The sheet closes before the link menu opens, so the menu does not come up
                    // over it.
                    flow->sheets_.close(shown->data());
                    flow->sent(made->link, made->line.shareID);
                    return done(std::nullopt);
                  }
                  // Null when the error is of another kind, which then gets the general wording. A
                  // typed name refused as `unreadable` gives the own-name text; the same refusal
                  // for a chosen person gives the general one.
                  const auto* refusal = std::get_if<ShareRefusal>(&made.error());
                  // A typed name that cannot be shared with is the person's own.
                  const bool ownName = typed && refusal && *refusal == ShareRefusal::unreadable;
                  done(flow->setup_.strings->words(ownName ? L10n::shareFailedOwnName : L10n::shareFailed));
                });
          },
      .cancel = shareFlowClose(weak, shown)};
  auto* sheet = new ShareSheet({.title = open ? open->title : std::string{},
                                .people = library.sharing().shareCandidates(),
                                .pictures = library.sharing().sharePictures(),
                                .offline = library.sharing().shareSheetOffline()},
                               *setup_.strings, setup_.appearance, std::move(acts), setup_.window);
  *shown = sheet;
  sheets_.show(sheet);
}

void ShareFlow::askEveryMeeting(const base::UUID& personID) {
  if (!setup_.window) return;
  const auto partner = setup_.library->sharing().sharingPartner(personID);
  // The partner is looked up before anything is shown, so for anyone else the slot is left alone.
  if (!partner) return;
  auto shown = std::make_shared<QPointer<EveryMeetingAskSheet>>();
  std::weak_ptr<ShareFlow> weak = weak_from_this();
  auto* sheet = new EveryMeetingAskSheet(
      partner->name, *setup_.strings, setup_.appearance,
      {.ask =
           [weak, personID](SharingDone done) {
             auto flow = weak.lock();
             if (!flow) return;
             flow->setup_.library->sharing().askEveryMeeting(
                 personID, [done = std::move(done)](SharesDone asked) { done(asked.has_value()); });
           },
       .close = shareFlowClose(weak, shown)},
      setup_.window);
  *shown = sheet;
  sheets_.show(sheet);
}

void ShareFlow::showRenamedAway(const std::optional<RenamedAway>& away) {
  if (!away) {
    if (renamed_) sheets_.close(renamed_);
    // Forgotten even if the sheet has already gone, so that the same share can be asked about
    // again if it is reported later.
    renamedShare_.reset();
    return;
  }
  // Repeated reports of one share keep the sheet that is up, rather than building it again.
  if (renamed_ && renamedShare_ == away->shareID) return;
  // Nothing is recorded here, so a later report finds the question still unasked and shows it once
  // the slot is free. The question's own sheet does not block: with share A's sheet up, a report
  // of share B passes both tests and B's sheet is shown.
  if (sheets_.shown() && sheets_.shown() != renamed_) return;
  if (!setup_.window) return;
  // These acts need only the model, so they hold it weakly and do not depend on the flow.
  std::weak_ptr<LibraryModel> library = setup_.library;
  auto* sheet = new RenamedAwaySheet({.name = away->name, .sharedAt = away->sharedAt}, *setup_.strings,
                                     ShareDates::inLocale(setup_.strings->locale()), setup_.appearance,
                                     {.leave =
                                          [library, share = away->shareID] {
                                            if (auto model = library.lock()) model->sharing().leaveRenamedAway(share);
                                          },
                                      .withdraw =
                                          [library, share = away->shareID](SharingDone done) {
                                            if (auto model = library.lock())
                                              model->sharing().withdrawKeepingMine(
                                                  share, LibrarySharingViews::answered(std::move(done)));
                                          }},
                                     setup_.window);
  renamed_ = sheet;
  renamedShare_ = away->shareID;
  sheets_.show(sheet);
}

void ShareFlow::sent(const std::string& link, const base::UUID& shareID) {
  // Stored before the window is checked, so the last share and its link are known even when no
  // menu can open.
  shareID_ = shareID;
  link_ = link;
  if (!setup_.window) return;
  const auto& open = setup_.library->open();
  std::weak_ptr<ShareFlow> weak = weak_from_this();
  menu_.open(*setup_.window, {.address = link, .title = open ? open->title : std::string{}}, [weak](ShareSentVia via) {
    auto flow = weak.lock();
    // The ID is read when the choice is made. It still belongs to this menu, because a later
    // share's menu deletes this one as it opens.
    if (!flow || !flow->shareID_) return;
    flow->setup_.library->sharing().linkSent(*flow->shareID_, via);
  });
}

}  // namespace tallowmere::app

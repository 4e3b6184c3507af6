/*
 * Takes a link from text to a spoken result in three steps: it parses and asks on the calling
 * thread, receives on a serial worker, then posts the outcome back to the main queue. Asking and
 * telling go through hooks, which fall back to the message boxes built here. A shared flag,
 * cleared by the destructor, tells a posted answer whether this object still exists.
 */
#include "app/Shell/ShareLinkOpening.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppSync.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Shares/LinkShareReceiver.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Sharing/ShareLink.hpp"

namespace tallowmere::app {

namespace {

using LinkOutcome = LinkReceiving::Outcome;

// `received` alone uses the title and sender; the other outcomes have fixed sentences. `failed`
// leaves the switch for the last line, which also answers a value outside the listed ones.
std::string shareLinkWords(const L10n::Strings& strings, const LinkReceiving& receiving) {
  using A = L10n::Argument;
  switch (receiving.outcome) {
    case LinkOutcome::received:
      return strings.fill(L10n::shareLinkReceivedFormat,
                          {A::text("title", receiving.title), A::text("from", receiving.from)});
    case LinkOutcome::alreadyReceived:
      return strings.words(L10n::shareLinkAlreadyReceived);
    case LinkOutcome::withdrawn:
      return strings.words(L10n::shareLinkWithdrawn);
    case LinkOutcome::notYet:
      return strings.words(L10n::shareLinkNotYet);
    case LinkOutcome::notFound:
      return strings.words(L10n::shareLinkNotFound);
    case LinkOutcome::ownShare:
      return strings.words(L10n::shareLinkOwnShare);
    case LinkOutcome::needsSync:
      return strings.words(L10n::shareLinkNeedsSync);
    case LinkOutcome::unreadable:
      return strings.words(L10n::shareLinkUnreadable);
    case LinkOutcome::unreachable:
      return strings.words(L10n::shareLinkUnreachable);
    case LinkOutcome::failed:
      break;
  }
  return strings.words(L10n::shareLinkFailed);
}

// Ownership passes to the caller: the question holds the box in a `unique_ptr`, while the modeless
// message lets it delete itself on closing.
QMessageBox* shareLinkBox(const L10n::Strings& strings, const std::string& text) {
  auto* box = new QMessageBox;
  // The text can hold a title and a name that came with the share, so markup in them is shown as
  // typed.
  box->setTextFormat(Qt::PlainText);
  box->setIcon(QMessageBox::Information);
  box->setWindowTitle(QString::fromStdString(strings.words(L10n::shareLinkWindowTitle)));
  box->setText(QString::fromStdString(text));
  return box;
}

bool shareLinkAsk(const L10n::Strings& strings, const ShareLinkOpening::Question& question) {
  std::unique_ptr<QMessageBox> box(shareLinkBox(strings, question.title));
  box->setInformativeText(QString::fromStdString(question.detail));
  auto* receive = box->addButton(QString::fromStdString(question.receive), QMessageBox::AcceptRole);
  receive->setObjectName("alert.shareLink.receive");
  auto* cancel =
      box->addButton(QString::fromStdString(strings.words(L10n::shareLinkAskCancel)), QMessageBox::RejectRole);
  cancel->setObjectName("alert.shareLink.cancel");
  box->setDefaultButton(receive);
  box->setEscapeButton(cancel);
  box->setObjectName("alert.shareLink");
  box->exec();
  // The box is run modally, so the answer is known here; Escape gives the cancel button and
  // therefore false.
  return box->clickedButton() == receive;
}

// Modeless: the answer of a receiving that took a while should not stop whatever the person does.
void shareLinkTell(const L10n::Strings& strings, const std::string& words) {
  auto* box = shareLinkBox(strings, words);
  // Nobody keeps the pointer once `show` returns, so closing the box is what frees it.
  box->setAttribute(Qt::WA_DeleteOnClose, true);
  box->setStandardButtons(QMessageBox::Ok);
  box->setObjectName("alert.shareLink.told");
  box->show();
}

}  // namespace

ShareLinkOpening::ShareLinkOpening(std::shared_ptr<AppModel> model, const L10n::Strings& strings,
                                   base::MainQueue& mainQueue, Hooks hooks)
    : model_(std::move(model)), strings_(strings), mainQueue_(mainQueue), hooks_(std::move(hooks)) {
  // Hooks left empty get the message boxes. The closures capture `this`, which holds because they
  // live in this object and it cannot be copied.
  if (!hooks_.ask) hooks_.ask = [this](const Question& question) { return shareLinkAsk(strings_, question); };
  if (!hooks_.tell) hooks_.tell = [this](const std::string& words) { shareLinkTell(strings_, words); };
}

// The flag is cleared before the wait, so an answer posted during it finds false. The wait itself
// keeps `mainQueue_` valid for the worker's closure, which reaches it through `this`.
ShareLinkOpening::~ShareLinkOpening() {
  *alive_ = false;
  // A receiving under way runs to its end; its answer is let go.
  worker_.sync([] {});
}

void ShareLinkOpening::open(const std::string& text) {
  const auto link = ShareLink::parseProgramLink(text);
  if (!link) return;
  auto pass = model_->sync().sharesPass();
  // Without a shares pass the person is told to sign in, and the link is not kept for later.
  if (!pass) {
    hooks_.tell(strings_.words(L10n::shareLinkSignIn));
    return;
  }
  // A received recording reaches the library only through record sync: with sync off, the answer
  // that receives it is the one that turns sync on.
  const bool syncOff = !model_->account().sync().syncOn();
  const Question question{
      .title = strings_.words(L10n::shareLinkAskTitle),
      .detail = strings_.words(syncOff ? L10n::shareLinkAskDetailSyncOff : L10n::shareLinkAskDetail),
      .receive = strings_.words(syncOff ? L10n::shareLinkAskTurnOnSync : L10n::shareLinkAskReceive)};
  // A refusal returns before anything is changed, so sync that was off stays off.
  if (!hooks_.ask(question)) return;
  // `syncOff` was read before the question, so what happens here matches the words the person
  // agreed to.
  if (syncOff) model_->account().sync().setSync(true);
  // The closure owns the pass and copies of the link and the flag pointer, so none of them depends
  // on `open` still running.
  worker_.async([this, pass = std::move(pass), link = *link, alive = alive_] {
    const auto receiving = pass->receiveLink(link);
    mainQueue_.post([this, receiving, alive] {
      // The flag must be read before any member is touched, since `this` may be gone by now;
      // `alive` is a shared copy and outlives it.
      if (!*alive) return;
      // The record comes down through record sync: ask for it now rather than at the next poll.
      if (receiving.outcome == LinkOutcome::received) model_->sync().lookNow();
      hooks_.tell(shareLinkWords(strings_, receiving));
    });
  });
}

}  // namespace tallowmere::app

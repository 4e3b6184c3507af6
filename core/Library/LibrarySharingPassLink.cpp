// The library's link to a running shares pass: every action blocks on the pass, so it runs on a
// worker and its answer comes back through the main queue.
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/Library/LibrarySharesPass.hpp"

namespace tallowmere {

namespace {

// Turns the blocking calls of a SharesPass into calls that return at once. Actions and whole
// passes go to two separate queues, so an action does not wait in line behind a pass that is
// running.
class PassLinkWorkerSharesPass final : public LibrarySharesPass {
 public:
  PassLinkWorkerSharesPass(std::shared_ptr<SharesPass> pass, std::shared_ptr<LibrarySharesWorkers> workers,
                           base::MainQueue& main)
      : pass_(std::move(pass)), workers_(std::move(workers)), main_(main) {}

  void makeLinkShare(const base::UUID& recordID, const base::UUID& personID, bool images, bool asksOngoing,
                     const std::string& site, Answer<SharesResult<MadeLinkShare>> done) override {
    // The closure runs after this call has returned. Capturing by value copies what the reference
    // parameters name, so the caller's ids and text may be gone by then.
    answer(workers_->actions, std::move(done),
           [=](SharesPass& pass) { return pass.makeLinkShare(recordID, personID, images, asksOngoing, site); });
  }
  // Asked directly on the caller's thread, without a queue, so the answer is there on return.
  bool offline() const override { return pass_->offline(); }
  void pass(std::function<void()> done) override {
    // Dropping the result makes the closure return void, which picks the branch of answer that
    // calls done without an argument.
    answer(workers_->passes, std::move(done), [](SharesPass& pass) { (void)pass.pass(); });
  }
  // Goes straight to the pass on the caller's thread and has no answer to bring back.
  void nudge() override { pass_->nudge(); }
  void setSentVia(ShareSentVia via, const base::UUID& shareID, std::function<void()> done) override {
    answer(workers_->actions, std::move(done), [=](SharesPass& pass) { pass.setSentVia(via, shareID); });
  }
  void withdraw(const base::UUID& shareID, Done done) override {
    answer(workers_->actions, std::move(done), [=](SharesPass& pass) { return pass.withdraw(shareID); });
  }
  void withdrawKeepingMine(const base::UUID& shareID, Done done) override {
    answer(workers_->actions, std::move(done), [=](SharesPass& pass) { return pass.withdrawKeepingMine(shareID); });
  }
  void askEveryMeeting(const base::UUID& accountID, Done done) override {
    answer(workers_->actions, std::move(done), [=](SharesPass& pass) { return pass.askEveryMeeting(accountID); });
  }
  void agreeEveryMeeting(const base::UUID& agreementID, Done done) override {
    answer(workers_->actions, std::move(done), [=](SharesPass& pass) { return pass.agreeEveryMeeting(agreementID); });
  }
  void putAwayAsk(const base::UUID& agreementID, Done done) override {
    answer(workers_->actions, std::move(done), [=](SharesPass& pass) { return pass.putAwayAsk(agreementID); });
  }
  // The change and the optional account are copied into the closure too, so later edits by the
  // caller do not reach the queued work.
  void changeAgreement(const base::UUID& agreementID, const SharingChange& change,
                       const std::optional<base::UUID>& otherAccountID, Done done) override {
    answer(workers_->actions, std::move(done),
           [=](SharesPass& pass) { return pass.changeAgreement(agreementID, change, otherAccountID); });
  }

 private:
  // Runs `work` on the worker and hands what it gives to `done` on the main queue. The work holds
  // the pass, never this link: a link let go anywhere ends no queue.
  template <typename Done, typename Work>
  void answer(base::SerialQueue& worker, Done done, Work work) {
    // The closure is mutable so that done can be moved on to the main queue instead of copied. The
    // main queue is held by reference and must outlive work still waiting on the worker.
    worker.async([pass = pass_, &main = main_, done = std::move(done), work = std::move(work)]() mutable {
      // The call inside decltype is never run; it only tells at compile time whether the work
      // gives a result.
      if constexpr (std::is_void_v<decltype(work(*pass))>) {
        work(*pass);
        main.post(std::move(done));
      } else {
        // The capture is evaluated while the closure is being built, so the blocking work runs
        // here on the worker before anything is posted. Only done, with the finished result, runs
        // on the main queue. Moving the call into the body would block the main thread.
        main.post([done = std::move(done), result = work(*pass)]() mutable { done(std::move(result)); });
      }
    });
  }

  // Shared with queued closures, so the pass lives until the last of them has run, even when this
  // link is gone.
  std::shared_ptr<SharesPass> pass_;
  std::shared_ptr<LibrarySharesWorkers> workers_;
  // Not owned: the main queue has to outlive this link.
  base::MainQueue& main_;
};

}  // namespace

std::shared_ptr<LibrarySharesPass> LibrarySharesPass::over(std::shared_ptr<SharesPass> pass,
                                                           std::shared_ptr<LibrarySharesWorkers> workers,
                                                           base::MainQueue& main) {
  return std::make_shared<PassLinkWorkerSharesPass>(std::move(pass), std::move(workers), main);
}

}  // namespace tallowmere

#include "app/Shell/HeldDeletionQuestions.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/Shell/Questions.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppSync.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Sync/HeldDeletionQuestion.hpp"

namespace tallowmere::app {
namespace {

// A modal window, or a sheet on any window: the person is in the middle of something else.
bool heldDeletionQuestionsWouldInterrupt() {
  if (QApplication::activeModalWidget()) return true;
  for (const auto* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->isModal()) return true;
  return false;
}

}  // namespace

HeldDeletionQuestions::HeldDeletionQuestions(std::shared_ptr<AppModel> model, const L10n::Strings& strings, Hooks hooks)
    : model_(std::move(model)), strings_(strings), hooks_(std::move(hooks)) {
  if (!hooks_.isActive) hooks_.isActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  if (!hooks_.ask)
    hooks_.ask = [this](const L10n::TitleAndBody& question) {
      return Questions::askHeldDeletion([this](std::string_view key) { return strings_.words(key); }, question.title,
                                        question.body);
    };
  syncSeen_ = model_->account().sync().syncStatus();
  syncFollowed_ = model_->account().changeNotifier().observe([this] { syncMayHaveChanged(); });
}

void HeldDeletionQuestions::syncMayHaveChanged() {
  const auto now = model_->account().sync().syncStatus();
  if (now == syncSeen_) return;
  syncSeen_ = now;
  askIfNeeded();
}

void HeldDeletionQuestions::askIfNeeded() {
  if (*asking_ || !hooks_.isActive() || heldDeletionQuestionsWouldInterrupt()) return;
  // A pass holds its deletions row by row while it reports its progress: a question put now would
  // cover only the first of them, and the rest would come as a second question. The end of the
  // pass is a change of the status too, and asks then about all it held.
  if (std::holds_alternative<SyncStatus::Syncing>(model_->account().sync().syncStatus().value)) return;
  const auto questions = model_->sync().heldDeletionQuestions();
  if (questions.empty()) return;
  const auto question = questions.front();
  *asking_ = true;
  const bool moveToTrash = hooks_.ask(L10n::deletionAlert(strings_, question));
  model_->sync().answerHeldDeletions(question, !moveToTrash,
                                     [this, asking = std::weak_ptr<bool>(asking_)](std::int64_t changed) {
                                       const auto stillHere = asking.lock();
                                       if (!stillHere) return;
                                       *stillHere = false;
                                       // An answer that could change nothing (the Trash refused the
                                       // records) would only bring the same question straight back: it
                                       // waits for the next occasion instead.
                                       if (changed > 0) askIfNeeded();
                                     });
}

}  // namespace tallowmere::app

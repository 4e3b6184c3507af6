/*
 * Turns requests about the running recording into calls on the model, the panel and the meeting
 * window. The guarded commands check the model before they close the panel, so a request that
 * finds nothing to act on leaves the panel as it was.
 */
#include "app/Shell/RecordingCommands.hpp"

#include "app/Shell/Questions.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingWindow.hpp"

namespace tallowmere::app {

// `strings` is kept by reference and must outlive this object; `closePanel` is called without a
// check and must not be empty.
RecordingCommands::RecordingCommands(std::shared_ptr<AppModel> model, const L10n::Strings& strings,
                                     std::function<void()> closePanel)
    : model_(std::move(model)), strings_(strings), closePanel_(std::move(closePanel)) {}

void RecordingCommands::askToDiscard() {
  if (!model_->isRecordingOrPaused()) return;
  closePanel_();
  askAndDiscard();
}

void RecordingCommands::askAndDiscard() {
  // The length is read once, before the question opens, so the text does not count on while the
  // box waits.
  const auto length = DisplayFormats::audioLength(model_->recording().recordingLength(), strings_.locale());
  if (Questions::askToDiscard([this](auto key) { return strings_.words(key); },
                              strings_.fill(L10n::discardDetailFormat, {L10n::Argument::text("length", length)})))
    model_->recording().discardRecording();
}

void RecordingCommands::openMeetingDetails() {
  auto meeting = model_->recording().meeting();
  if (!meeting) return;
  closePanel_();
  meeting->windowOpened();
  model_->meetingWindow().show(MeetingWindowShowing::fromPanel);
}

void RecordingCommands::finish() {
  if (!model_->isRecordingOrPaused()) return;
  closePanel_();
  // Only a true result goes on to bring the meeting window forward.
  if (!model_->recording().beginFinish()) return;
  if (const auto& meeting = model_->recording().meeting()) meeting->windowOpened();
  model_->meetingWindow().show(MeetingWindowShowing::fromPanel);
}

}  // namespace tallowmere::app

#pragma once

#include <functional>
#include <memory>

namespace tallowmere {
class AppModel;
namespace L10n {
class Strings;
}  // namespace L10n
}  // namespace tallowmere

namespace tallowmere::app {

// What the panel and the library ask of the recording under way: to discard it (after asking),
// to bring its meeting window forward, or to finish it. Each closes the panel first, and does
// nothing while nothing is recorded.
class RecordingCommands {
 public:
  RecordingCommands(std::shared_ptr<AppModel> model, const L10n::Strings& strings, std::function<void()> closePanel);

  void askToDiscard();
  // The question alone, as the meeting window puts it; a yes discards the recording.
  void askAndDiscard();
  // The meeting window comes forward only while a meeting runs; the model keeps its shown state.
  void openMeetingDetails();
  // A meeting with a title finishes at once; an untitled one pauses, and its window comes forward
  // to ask for the title.
  void finish();

 private:
  std::shared_ptr<AppModel> model_;
  const L10n::Strings& strings_;
  std::function<void()> closePanel_;
};

}  // namespace tallowmere::app

#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "base/ChangeNotifier.hpp"

namespace tallowmere {

class AppModel;

// Every way out of the program passes through here: the menu's and the panel's Quit, a SIGTERM,
// the session ending and the machine shutting down. None of them loses a recording. A person who
// quits while a recording runs is asked first (finish it, or keep recording); the system is not
// asked: the recording is finished and written, then the program ends. A quit asked while a
// recording is being started waits until the start is over and then applies to what it reached.
// Main thread only.
class QuitCoordinator {
 public:
  enum class Origin { person, system };
  enum class Answer { finish, keep };

  struct Hooks {
    // The person's question while a recording runs; blocks (a modal question) until answered.
    std::function<Answer()> askToQuit;
    // Closes the panel before the question is put.
    std::function<void()> closePanel;
    // The last work before the program ends, then the end of the event loop. Runs at most once.
    std::function<void()> terminate;
  };

  QuitCoordinator(std::shared_ptr<AppModel> model, Hooks hooks);
  ~QuitCoordinator();
  QuitCoordinator(const QuitCoordinator&) = delete;
  QuitCoordinator& operator=(const QuitCoordinator&) = delete;

  void quit(Origin origin);

  // True once `terminate` ran.
  bool hasTerminated() const { return terminated_; }
  // True while a quit waits for a start of recording to be over.
  bool isWaitingForStart() const { return waiting_.has_value(); }

 private:
  void decide(Origin origin);
  void finishAndTerminate();
  void watchStart();

  std::shared_ptr<AppModel> model_;
  Hooks hooks_;
  std::optional<Origin> waiting_;
  base::Observation startWatch_;
  bool watchingStart_ = false;
  bool asking_ = false;
  bool terminated_ = false;
};

}  // namespace tallowmere

/*
 * Answers a drag or drop event by ignoring it or accepting it as a copy.
 */
#include "app/UI/CopyDrop.hpp"

#include <QDropEvent>

namespace tallowmere::app {

void answerCopyDrop(QDropEvent& event, bool taken) {
  if (!taken) return event.ignore();
  event.setDropAction(Qt::CopyAction);
  event.accept();
}

}  // namespace tallowmere::app

/*
 * Speaks through an empty label in the window, whose accessible name carries the words to the
 * screen reader.
 */
#include "app/UI/Announcer.hpp"

#include <QAccessible>
#include <QLabel>
#include <QPointer>

namespace tallowmere::app {
namespace {

class AccessibleAnnouncer final : public Announcer {
 public:
  explicit AccessibleAnnouncer(QWidget* window) : speaker_(new QLabel(window)) {
    speaker_->setObjectName("announcement");
    speaker_->setTextFormat(Qt::PlainText);
    speaker_->setFixedSize(0, 0);
  }

  void announce(const std::string& words, Priority priority) override {
    // The label is the window's child and goes with it; the guarded pointer then turns later
    // announcements into nothing.
    if (!speaker_) return;
    // The name and description are set before the event, as readers look them up when it arrives.
    speaker_->setAccessibleName(QString::fromStdString(words));
    // An urgent alert interrupts what the reader is saying; a normal one waits its turn.
    speaker_->setAccessibleDescription(priority == Priority::high ? "alert" : "status");
    QAccessibleEvent alert(speaker_.data(), QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }

 private:
  QPointer<QLabel> speaker_;
};

}  // namespace

std::unique_ptr<Announcer> makeAccessibleAnnouncer(QWidget* window) {
  return std::make_unique<AccessibleAnnouncer>(window);
}

}  // namespace tallowmere::app

/*
 * Stores the sentence on the widget, then sends two accessibility events about it.
 */
#include "app/Shell/DesktopAnnouncer.hpp"

#include <QAccessible>
#include <QWidget>

namespace tallowmere::app {

void announce(QWidget& speaker, const std::string& sentence) {
  speaker.setAccessibleDescription(QString::fromStdString(sentence));
  // Sent after the description is set, so a reader reacting to it finds the new sentence.
  QAccessibleEvent changed(&speaker, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&changed);
  QAccessibleEvent alert(&speaker, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

}  // namespace tallowmere::app

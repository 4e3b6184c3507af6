#pragma once

#include <QWidget>
#include <functional>

#include "core/Appearance/Colour.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app {

// The head of the people and series screens: a back button over the title and, at its right, the
// whole library's counts.
class ScreenHead final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/People/tests/PeopleViewParts.hpp).
  friend class ScreenHeadParts;

 public:
  ScreenHead(const QString& back, const QString& title, const QString& headID, Appearance appearance,
             QWidget* parent = nullptr);

  void setHead(const QString& head);
  QString head() const;
  std::function<void()> goBack;

 private:
  QPushButton* back_ = nullptr;
  QLabel* head_ = nullptr;
};

}  // namespace tallowmere::app

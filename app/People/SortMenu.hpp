#pragma once

#include <QWidget>
#include <functional>

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/People/PeopleSort.hpp"

class QComboBox;

namespace tallowmere::app {

// "Sort by" and its menu of the people and series screens' orders, in the menu's order.
class SortMenu final : public QWidget {
  Q_OBJECT

 public:
  SortMenu(const L10n::Strings& strings, const QString& identifier, Appearance appearance, QWidget* parent = nullptr);

  // Shows the model's order without telling it back.
  void showSort(PeopleSort sort);
  QComboBox& menu() const { return *menu_; }
  std::function<void(PeopleSort)> chosen;

 private:
  QComboBox* menu_ = nullptr;
};

}  // namespace tallowmere::app

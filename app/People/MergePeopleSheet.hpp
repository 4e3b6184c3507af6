#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/People/PersonEntry.hpp"

class QButtonGroup;
class QPushButton;

namespace tallowmere::app {

// Merging several selected people into one: the user, when among them, always stays (and the
// sheet says whom the user is kept as); otherwise the person chooses who stays, the one with the
// most records chosen at first (the first of them on a tie). Cancel (Escape), Merge (Return).
class MergePeopleSheet final : public QDialog {
  Q_OBJECT

 public:
  MergePeopleSheet(std::vector<PersonEntry> people, const L10n::Strings& strings,
                   std::function<void(const base::UUID& kept)> merge, Appearance appearance, QWidget* parent);

  // Who stays at first: the user, else the most records, the earlier on a tie.
  static base::UUID firstKept(const std::vector<PersonEntry>& people);
  base::UUID kept() const;
  QPushButton* mergeButton() const { return merge_; }
  QButtonGroup* choices() const { return choices_; }

 private:
  std::vector<PersonEntry> people_;
  base::UUID kept_;
  QButtonGroup* choices_ = nullptr;
  QPushButton* merge_ = nullptr;
};

}  // namespace tallowmere::app

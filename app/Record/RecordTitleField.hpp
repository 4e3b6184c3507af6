#pragma once

#include <QLineEdit>
#include <memory>
#include <optional>

#include "app/UI/HoverTracking.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere {
class LibraryModel;
struct OpenRecord;
}  // namespace tallowmere

namespace tallowmere::app {

// The open record's title at the head of the record view, renamed in place: taking the focus
// starts an edit with the stored title (empty for an untitled record) all selected; Return or
// leaving the field keeps it, Escape drops it. A draft belongs to the record it was begun on: if
// another record opens meanwhile, the draft is kept for that first record, never for the new one.
class RecordTitleField final : public HoverTracking<QLineEdit> {
  Q_OBJECT

 public:
  RecordTitleField(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
                   QWidget* parent = nullptr);

  // Shows the open record's title; a draft of another record is kept for its own record first.
  void show(const OpenRecord& open);
  bool editing() const { return draftOf_.has_value(); }
  void setAppearance(Appearance appearance);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void keep();
  void drop();

  std::shared_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  std::optional<base::UUID> shownRecord_;
  std::string storedTitle_;
  QString shownTitle_;
  std::optional<base::UUID> draftOf_;  // the record the draft was begun on, while editing
};

}  // namespace tallowmere::app

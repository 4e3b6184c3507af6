#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "core/Appearance/Colour.hpp"
#include "core/Library/Media/LibraryDrops.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// What a drag over the records list would do, drawn over the list: a dashed band with a pill that
// counts the files a drop would import, or a pill that says why the file cannot be imported. It
// takes no clicks and no drops, so the list beneath keeps the drag.
class DropInvitation final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Library/tests/LibraryViewParts.hpp).
  friend class DropInvitationParts;

 public:
  DropInvitation(const L10n::Strings& strings, Appearance appearance, QWidget* parent);

  void show(const LibraryDrops::Invitation& invitation);
  // The words of an invitation; none where nothing is drawn over the list.
  static std::optional<std::string> sentence(const LibraryDrops::Invitation& invitation, const L10n::Strings& strings);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const L10n::Strings& strings_;
  Appearance appearance_;
  LibraryDrops::Invitation invitation_{LibraryDrops::None{}};
  QString sentence_;
};

}  // namespace tallowmere::app

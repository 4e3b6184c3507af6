#pragma once

#include <QStaticText>
#include <QStyledItemDelegate>
#include <vector>

namespace tallowmere::app {

// Draws the share sheet's listed people: each name is laid out the first time it is drawn and
// kept, so a key that narrows or widens the list draws the rows it shows from names already
// laid out. Rows look as the list's own rows do (the view's background, the list's text colour,
// the style's margins); a name wider than its row ends with an ellipsis.
class ShareMatchDelegate final : public QStyledItemDelegate {
 public:
  ShareMatchDelegate(std::size_t people, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  struct Drawn {
    QStaticText text;
    int width = -1;  // the text width it was made for
  };
  const QStaticText& drawnName(int place, const QStyleOptionViewItem& option, int width) const;

  mutable std::vector<Drawn> drawn_;
};

}  // namespace tallowmere::app

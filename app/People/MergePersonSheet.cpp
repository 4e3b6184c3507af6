/*
 * Provides the merge confirmation for one person, along with the wrapped label and the caution
 * button that the sheet for several people uses too. The dialog only arranges the words it is
 * given and closes on either button; what a merge does lies wholly in the callback. Cancelling
 * goes through QDialog's reject() and never reaches that callback.
 */
#include "app/People/MergePersonSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app {

// 380 is the sheets' width of 420 less a margin of 20 on each side. A change to either of those
// has to be matched here.
QLabel* mergeSheetWrapped(const QString& text, const QFont& font, QWidget* parent) {
  auto* label = plainTextLabel(text, font, parent);
  label->setFixedWidth(380);
  return label;
}

CautionButton::CautionButton(const QString& title, Appearance appearance, QWidget* parent)
    : QPushButton(title, parent) {
  setFont(Typography::body());
  setMinimumHeight(24);
  // The disabled colours are written with their alpha, the others without. The pressed fill is
  // derived from the normal one: darker(115) divides the brightness by 1.15, so a value of 230
  // becomes 200.
  setStyleSheet(QString("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 6px;"
                        " padding: 0 14px; }"
                        " QPushButton:pressed { background: %4; }"
                        " QPushButton:disabled { color: %5; background: %6; border: none; }")
                    .arg(qColour(Palette::cautionWordsNS, appearance).name(),
                         qColour(Palette::cautionFillNS, appearance).name(),
                         qColour(Palette::cautionEdge, appearance).name(),
                         qColour(Palette::cautionFillNS, appearance).darker(115).name(),
                         qColour(Palette::tertiaryLabel, appearance).name(QColor::HexArgb),
                         qColour(Palette::disabledFill, appearance).name(QColor::HexArgb)));
}

MergePersonSheet::MergePersonSheet(const QString& title, const QString& message, const QString& cancel,
                                   const QString& merge, std::function<void()> merged, Appearance appearance,
                                   QWidget* parent)
    : QDialog(parent) {
  setObjectName("library.people.mergeSheet");
  // Blocks the parent window when there is one, and the whole application when there is none.
  setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  setWindowTitle(title);
  setAccessibleName(title);
  setFixedWidth(420);
  auto* column = columnOn(this, 8, {20, 20, 20, 20});
  // Lets the height follow the wrapped title and message, and keeps the sheet from being resized
  // by hand.
  column->setSizeConstraint(QLayout::SetFixedSize);
  auto* heading = mergeSheetWrapped(title, Typography::weighted(Typography::body(), QFont::DemiBold), this);
  heading->setObjectName("question.title");
  auto* words = mergeSheetWrapped(message, Typography::callout(), this);
  words->setObjectName("question.message");
  column->addWidget(heading);
  column->addWidget(words);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(cancel, this);
  cancel_->setObjectName("question.cancel");
  // Without this, Cancel would become the default button on taking the focus, and Return would
  // cancel instead of merging.
  cancel_->setAutoDefault(false);
  merge_ = new CautionButton(merge, appearance, this);
  merge_->setObjectName("library.people.sheet.confirm");
  merge_->setDefault(true);  // Return merges; Escape cancels (the dialog's own reject)
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // The sheet is accepted first, so anything the callback opens does not appear over it. An empty
  // callback just closes the sheet.
  connect(merge_, &QPushButton::clicked, this, [this, merged = std::move(merged)] {
    accept();
    if (merged) merged();
  });
  buttons->addWidget(cancel_);
  buttons->addWidget(merge_);
  column->addLayout(buttons);
}

}  // namespace tallowmere::app

#pragma once

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <functional>

#include "core/Appearance/Colour.hpp"

class QFont;
class QLabel;

namespace tallowmere::app {

// A line of the merge sheets: plain text, wrapped at the sheets' width.
QLabel* mergeSheetWrapped(const QString& text, const QFont& font, QWidget* parent);

// The confirming button of the merge sheets, set apart by the caution colours.
class CautionButton final : public QPushButton {
  Q_OBJECT

 public:
  CautionButton(const QString& title, Appearance appearance, QWidget* parent);
};

// Confirms merging one person into another: the asker's title and message, Cancel (Escape) and
// Merge (Return). Merge closes the sheet before its act runs.
class MergePersonSheet final : public QDialog {
  Q_OBJECT

 public:
  MergePersonSheet(const QString& title, const QString& message, const QString& cancel, const QString& merge,
                   std::function<void()> merged, Appearance appearance, QWidget* parent);

  QPushButton* mergeButton() const { return merge_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QPushButton* merge_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tallowmere::app

/*
 * Shows the state of a copy as one sentence with a link under it. `words` turns the state into
 * localized text, and `showLine` puts it in the label, hiding the whole view when there is no
 * state. The link shows only for a written copy, and pressing it calls `showCopy`.
 */
#include "app/Record/CopyLineView.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "app/Record/LinkButton.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

std::string CopyLineView::words(const L10n::Strings& strings, const CopyLine& line) {
  if (const auto* written = std::get_if<CopyLine::Written>(&line.value))
    return strings.fill(L10n::libraryCopyWrittenFormat, {L10n::Argument::text("folder", written->folder)});
  if (std::holds_alternative<CopyLine::Waiting>(line.value)) return strings.words(L10n::libraryCopyWaiting);
  if (std::holds_alternative<CopyLine::WaitingForGaps>(line.value))
    return strings.words(L10n::libraryCopyWaitingForGaps);
  if (std::holds_alternative<CopyLine::Unreachable>(line.value)) return strings.words(L10n::libraryCopyUnreachable);
  // Whatever was not matched above reads as moved, so a new alternative needs its own test before
  // this line.
  return strings.words(L10n::libraryCopyMoved);
}

CopyLineView::CopyLineView(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), strings_(strings) {
  setObjectName("library.copy.line");
  // In the narrow facts column the words wrap, with the link under them.
  auto* row = columnOn(this, 2, {4, 0, 0, 0});
  words_ = plainTextLabel({}, Typography::subheadline(), this);
  words_->setObjectName("library.copy");
  link_ = new LinkButton(QString::fromStdString(strings.words(L10n::libraryShowInFinder)), Typography::subheadline(),
                         appearance, this);
  link_->setObjectName("library.copy.showInFinder");
  // `showCopy` is read at each press, so it may be set after construction; unset, the press does
  // nothing.
  connect(link_, &QPushButton::clicked, this, [this] {
    if (showCopy) showCopy();
  });
  row->addWidget(words_);
  row->addWidget(link_, 0, Qt::AlignLeft);
  // Must follow the creation of both children, which it dereferences.
  setAppearance(appearance);
  setVisible(false);
}

void CopyLineView::setAppearance(Appearance appearance) {
  setWordsColour(words_, qColour(Palette::librarySecondaryText, appearance));
  link_->setAppearance(appearance);
}

void CopyLineView::showLine(const std::optional<CopyLine>& line) {
  // `everShown_` lets the first call through even if `line` equals the initial `shown_`.
  if (everShown_ && line == shown_) return;
  everShown_ = true;
  shown_ = line;
  setVisible(line.has_value());
  // The label keeps its old words here, unseen while the view is hidden.
  if (!line) return;
  words_->setText(QString::fromStdString(words(strings_, *line)));
  link_->setVisible(std::holds_alternative<CopyLine::Written>(line->value));
}

}  // namespace tallowmere::app

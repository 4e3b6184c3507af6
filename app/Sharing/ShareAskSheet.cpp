/*
 * Lays out the consent question and turns its two buttons into calls of the two callbacks, each of
 * which may be empty. The body and the dotted points share one column, with two quieter lines
 * below it. The buttons make their calls in opposite orders, and that order matters to whoever
 * shows the next sheet.
 */
#include "app/Sharing/ShareAskSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/ColourMark.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

ShareAskSheet::ShareAskSheet(const L10n::Strings& strings, Appearance appearance, Acts acts, QWidget* parent)
    : SharingSheet(qText(strings.words(L10n::shareAskTitle)), "share.ask", appearance, parent), acts_(std::move(acts)) {
  auto [holds, column] = columnWidget(4);
  column->addWidget(line(qText(strings.words(L10n::shareAskBody)), Typography::body(), Palette::label));
  for (const auto key : {L10n::shareAskHoldsTranscript, L10n::shareAskHoldsPictures, L10n::shareAskHoldsNever}) {
    auto* row = innerRow(10);
    auto* words = line(qText(strings.words(key)), Typography::body(), Palette::label);
    // The mark is given the height of one text line and is aligned to the top, so beside wrapped
    // words it stays with the first line.
    row->addWidget(new ColourMark(qColour(Palette::label, appearance), 4, ColourMark::Shape::dot, nullptr,
                                  words->fontMetrics().height()),
                   0, Qt::AlignTop);
    row->addWidget(words, 1);
    column->addLayout(row);
  }
  frame().add(holds);
  addLine(qText(strings.words(L10n::shareAskEncrypted)), Typography::callout(), Palette::cardSecondaryText);
  addLine(qText(strings.words(L10n::shareAskPrivacy)), Typography::callout(), Palette::cardSecondaryText);

  notNow_ = button(qText(strings.words(L10n::shareAskNotNow)), "share.ask.notNow");
  continue_ = primaryButton(qText(strings.words(L10n::shareAskContinue)), "share.ask.continue");
  // Continue looks like the way on, but Return must not give the consent.
  continue_->setDefault(false);
  // Declining is told while the sheet is still up, since no other sheet follows from it.
  setCancel(notNow_, [this] {
    if (acts_.decide) acts_.decide(false);
    if (acts_.close) acts_.close();
  });
  connect(continue_, &QPushButton::clicked, this, [this] {
    // Closing comes first because the consent can bring up the share sheet; in the other order,
    // that sheet would be requested while this one still held its place.
    if (acts_.close) acts_.close();
    if (acts_.decide) acts_.decide(true);
  });
  addButtons({notNow_, continue_});
}

}  // namespace tallowmere::app

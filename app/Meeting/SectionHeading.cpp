/*
 * Draws a section's title row and keeps whether the section is open. A click passes through
 * toggle, which redraws, tells the owner and then announces; setOpen and refresh come from the
 * owner and only redraw. All of them end in redraw, which works from open_ and the last state
 * given.
 */
#include "app/Meeting/SectionHeading.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/Meeting/ConfirmationLine.hpp"
#include "app/Meeting/MeetingDrawing.hpp"
#include "app/UI/Announcer.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingWindowFacts.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;
namespace Facts = MeetingWindowFacts;

SectionHeading::SectionHeading(MeetingViewContext context, L10n::Key title, const char* identifier, bool open,
                               std::function<void(bool)> toggled, QWidget* parent)
    : QWidget(parent),
      context_(context),
      title_(context.strings.words(title)),
      toggled_(std::move(toggled)),
      open_(open) {
  const auto look = context_.appearance;
  setMinimumHeight(24);
  line_ = rowOn(this, 8);
  button_ = new QPushButton(this);
  button_->setObjectName(identifier);
  button_->setFlat(true);
  // Reached by Tab but not focused by a click, so clicking a heading leaves the keyboard where it
  // was.
  button_->setFocusPolicy(Qt::TabFocus);
  button_->setStyleSheet("QPushButton { border: none; background: transparent; text-align: left; }");
  button_->setAccessibleName(qText(title_));
  auto* label = rowOn(button_, 10);
  chevron_ = new GlyphView(Glyph::chevronDown, {10, 10}, qColour(Palette::librarySecondaryText, look), button_);
  label->addWidget(chevron_);
  auto* words = plainLabel(button_, Typography::weighted(Typography::subheadline(), QFont::DemiBold),
                           Palette::librarySecondaryText, look);
  words->setText(qText(title_));
  words->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->addWidget(words);
  label->addStretch();
  // A button measures its own text, here none, and not the layout inside it. Words 60 wide give
  // 84: chevron 10, gap 10, words 60 and 4 to spare.
  button_->setMinimumWidth(words->sizeHint().width() + 24);
  line_->addWidget(button_, 1);
  summary_ = plainLabel(this, Typography::callout(), Palette::librarySecondaryText, look);
  summary_->setObjectName(QString(identifier) + ".summary");
  line_->addWidget(summary_);
  folded_ = new ConfirmationLine(context_, true, this);
  line_->addWidget(folded_, 2);
  folded_->hide();
  connect(button_, &QPushButton::clicked, this, [this] { toggle(); });
}

// Goes right after the title button, before the summary; a null accessory is ignored.
void SectionHeading::setAccessory(QWidget* accessory) {
  if (accessory) line_->insertWidget(1, accessory);
}

void SectionHeading::toggle() {
  // Only folding can be refused; a folded section always opens.
  if (open_ && !state_.canFold) return;
  open_ = !open_;
  redraw();
  // The owner hears first, so a refresh it makes in answer is already in the summary announced
  // below.
  toggled_(open_);
  context_.announcer.announce(Facts::sectionValue(context_.strings, open_, state_.summary),
                              Announcer::Priority::normal);
}

// Neither calls toggled_ nor asks canFold, so the owner may call it from its own callback without
// a loop.
void SectionHeading::setOpen(bool open) {
  open_ = open;
  redraw();
}

void SectionHeading::refresh(const State& state) {
  state_ = state;
  redraw();
}

void SectionHeading::redraw() {
  chevron_->setGlyph(open_ ? Glyph::chevronDown : Glyph::chevronForward);
  // The line stands in for the summary only while folded. The summary is still set when hidden,
  // ready for when it shows again.
  const bool showsLine = !open_ && state_.line;
  if (showsLine) folded_->refresh(*state_.line);
  showIf(folded_, showsLine);
  showIf(summary_, !showsLine);
  setTextIf(summary_, state_.summary);
  setColour(summary_, state_.summaryIsRed ? Palette::errorText : Palette::librarySecondaryText, context_.appearance);
  button_->setAccessibleDescription(qText(Facts::sectionValue(context_.strings, open_, state_.summary)));
}

}  // namespace tallowmere::app

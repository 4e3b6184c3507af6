#include "app/Meeting/Footer.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/Meeting/MeetingDrawing.hpp"
#include "app/UI/ColourMark.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingRename.hpp"
#include "core/Meeting/MeetingWindowFacts.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;
namespace Facts = MeetingWindowFacts;

namespace {

// Plain buttons on the card colour with a hairline; the prominent one inverted; a disabled one
// greyed without a border.
QString footerStyle(bool prominent, Appearance look) {
  const auto hex = [&](const PaletteColour& c) { return qColour(c, look).name(QColor::HexArgb); };
  return QString(
             "QPushButton { min-height: 24px; padding: 0 13px; border-radius: 6px; background: %1; color: %2; "
             "border: %3; }"
             "QPushButton:pressed { background: %4; }"
             "QPushButton:disabled { background: %5; color: %6; border: none; }")
      .arg(prominent ? hex(Palette::label) : hex(Palette::cardFill),
           prominent ? hex(Palette::libraryCanvas) : hex(Palette::label),
           prominent ? QString("none") : "1px solid " + hex(Palette::separator),
           prominent ? hex(Palette::secondaryLabel) : hex(Palette::lineButtonPressed), hex(Palette::disabledFill),
           hex(Palette::tertiaryLabel));
}

}  // namespace

Footer::Footer(MeetingViewContext context, MeetingActions actions, QWidget* parent)
    : QWidget(parent), context_(context), actions_(std::move(actions)) {
  const auto look = context_.appearance;
  auto* line = rowOn(this, 8, {0, 4, 0, 0});
  engine_ = plainLabel(this, Typography::callout(), Palette::cardSecondaryText, look, "meeting.engine");
  line->addWidget(engine_);
  line->addStretch();
  discard_ = new QPushButton(qText(context_.strings.words(L10n::meetingDiscard)), this);
  discard_->setObjectName("meeting.discard");
  discard_->setFont(Typography::body());
  discard_->setStyleSheet(footerStyle(false, look));
  line->addWidget(discard_);
  finish_ = new QPushButton(this);
  finish_->setFont(Typography::weighted(Typography::body(), QFont::Medium));
  finish_->setStyleSheet(footerStyle(true, look));
  auto* label = rowOn(finish_, 6, {13, 0, 13, 0});
  stop_ = new ColourMark(qColour(Palette::errorBorder, look), 8, ColourMark::Shape::square, finish_);
  stop_->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->addWidget(stop_);
  finishWords_ = plainTextLabel({}, finish_->font(), finish_, false);
  finishWords_->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->addWidget(finishWords_);
  line->addWidget(finish_);
  connect(discard_, &QPushButton::clicked, this, [this] {
    context_.meeting.rename().keepRenameBeforeLeaving();
    actions_.discard();
  });
  connect(finish_, &QPushButton::clicked, this, [this] {
    context_.meeting.rename().keepRenameBeforeLeaving();
    actions_.finish();
  });
}

void Footer::refresh(double elapsed) {
  auto& meeting = context_.meeting;
  const auto& strings = context_.strings;
  const auto look = context_.appearance;
  setTextIf(engine_, Facts::engineLine(strings, meeting.engineInForce(), meeting.asksForName(), elapsed));
  const auto state = Facts::finishLook(meeting);
  const bool enabled = state != Facts::FinishLook::transcribeDisabled;
  finish_->setEnabled(enabled);
  finish_->setObjectName(enabled ? "meeting.finish.button" : "meeting.transcribe");
  showIf(stop_, state == Facts::FinishLook::stop);
  setTextIf(finishWords_, strings.words(enabled ? L10n::finish : L10n::transcribe));
  finish_->setAccessibleName(finishWords_->text());
  // The words sit inside a button drawn by a style sheet, and a style sheet decides the colours of
  // what lies inside it too: a palette colour would be overridden by the default text colour, dark
  // on the dark ground. So the words take their colour the same way; set only when it changes,
  // since this runs with every beat of the recording.
  const QString colour =
      QString("color: %1; background: transparent;")
          .arg(qColour(enabled ? Palette::libraryCanvas : Palette::tertiaryLabel, look).name(QColor::HexArgb));
  if (finishWords_->styleSheet() != colour) finishWords_->setStyleSheet(colour);
  finish_->setMinimumWidth(finish_->layout()->sizeHint().width());
}

}  // namespace tallowmere::app

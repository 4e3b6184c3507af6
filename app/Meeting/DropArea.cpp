/*
 * Shows how reading a screenshot for participants is going, or a notice in its place while a kill
 * switch is on. refresh reads the switch and the screenshot state from the participant list and
 * maps them to one Shown value. showState does the work that is needed only when that value
 * changes: visibility, font, words and frame. What can change within one state, the count and the
 * line about the screenshot not being kept, is set by refresh after it. Undo goes to the
 * participant list.
 */
#include "app/Meeting/DropArea.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Meeting/MeetingDrawing.hpp"
#include "app/UI/KillSwitchMessage.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingParticipantList.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;

namespace {

// How the area draws one state: its words (none where `refresh` fills in the count), their colour,
// and the frame around them (no fill: the window shows through).
struct DropFace {
  // Empty for the added state, whose sentence needs a number that only refresh has.
  std::optional<L10n::Key> words;
  const PaletteColour* text;
  // Null means no fill. The text and edge colours are read without a test, so every face must set
  // them.
  const PaletteColour* fill;
  const PaletteColour* edge;
  double edgeWidth;
  bool dashed;
};

}  // namespace

DropArea::DropArea(MeetingViewContext context, platform::DesktopLook look, QWidget* parent)
    : QWidget(parent), context_(context), look_(look) {
  setObjectName("meeting.dropArea");
  setAccessibleName(qText(context_.strings.words(L10n::dropLabel)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The ground holds the line, Undo and both further lines, so hiding it hides the whole ordinary
  // area at once.
  ground_ = new RoundedGround(this);
  ground_->setMinimumHeight(30);
  column->addWidget(ground_);
  auto* inside = columnOn(ground_, 2, {10, 4, 10, 4});
  auto* first = innerRow(6);
  first->addStretch();
  line_ = plainLabel(ground_, Typography::callout(), Palette::cardTertiaryText, context_.appearance);
  line_->setWordWrap(true);
  line_->setAlignment(Qt::AlignCenter);
  first->addWidget(line_, 1);
  undo_ = new QPushButton(qText(context_.strings.words(L10n::undo)), ground_);
  undo_->setObjectName("meeting.dropArea.undo");
  undo_->setFlat(true);
  undo_->setFont(Typography::weighted(Typography::callout(), QFont::Medium));
  undo_->setStyleSheet(QString("QPushButton { border: none; color: %1; }")
                           .arg(qColour(Palette::accent, context_.appearance).name(QColor::HexArgb)));
  first->addWidget(undo_);
  first->addStretch();
  inside->addLayout(first);
  second_ = plainLabel(ground_, Typography::callout(), Palette::cardTertiaryText, context_.appearance);
  second_->setAlignment(Qt::AlignCenter);
  // The words of this line and of the one below never change; later calls only show or hide them.
  second_->setText(qText(context_.strings.words(L10n::dropFailedSecondLine)));
  inside->addWidget(second_);
  notKept_ =
      plainLabel(ground_, Typography::callout(), Palette::cardSecondaryText, context_.appearance, "screenshot.notKept");
  notKept_->setAlignment(Qt::AlignCenter);
  notKept_->setText(qText(context_.strings.words(L10n::meetingScreenshotNotKept)));
  inside->addWidget(notKept_);
  connect(undo_, &QPushButton::clicked, this, [this] { context_.meeting.participantList().undoScreenshot(); });
  // Last, because refresh and showState use the widgets made above.
  refresh();
}

void DropArea::refresh() {
  const auto killSwitch = context_.meeting.participantList().screenshotKillSwitch();
  // The notice is rebuilt only when the switch differs from the one shown, so ordinary refreshes
  // leave its widget alone. A change from one switch to another deletes the old notice and makes a
  // new one.
  if (killSwitch != shownSwitch_) {
    // Deleting a widget also takes it out of its layout, and deleting null does nothing, so the
    // first switch needs no special case.
    delete notice_;
    notice_ = nullptr;
    shownSwitch_ = killSwitch;
    if (killSwitch) {
      auto* well = new RoundedGround(this);
      well->setLook({qColour(Palette::killSwitchWell, context_.appearance), Qt::transparent, 1, false, 6});
      well->setMinimumHeight(30);
      auto* inside = new QVBoxLayout(well);
      inside->setContentsMargins(10, 4, 10, 4);
      inside->addWidget(new KillSwitchMessage(
          context_.strings, {L10n::killSwitchScreenshot, *killSwitch, std::nullopt, false, std::nullopt}, look_, well));
      layout()->addWidget(well);
      notice_ = well;
    }
  }
  const auto& state = context_.meeting.participantList().screenshot();
  // The switch comes before every screenshot state: if one turns on while a screenshot is being
  // read, the notice shows and not the reading line. A state that none of the tests names falls to
  // rest.
  Shown shown = killSwitch                                                          ? Shown::killSwitch
                : std::holds_alternative<MeetingParticipantList::DragOver>(state)   ? Shown::dragOver
                : std::holds_alternative<MeetingParticipantList::Reading>(state)    ? Shown::reading
                : std::holds_alternative<MeetingParticipantList::Added>(state)      ? Shown::added
                : std::holds_alternative<MeetingParticipantList::NothingNew>(state) ? Shown::nothingNew
                : std::holds_alternative<MeetingParticipantList::ReadFailed>(state) ? Shown::failed
                                                                                    : Shown::rest;
  // Runs before the count is written, so the label already has the font and colour of the added
  // state.
  showState(shown);
  // Set on every refresh and not in showState, which returns early when the state stays the same:
  // if 3 added names are followed by 2 more, both are the added state and only the number differs.
  if (shown == Shown::added)
    setTextIf(line_, context_.strings.fill(
                         L10n::dropAddedFormat,
                         {L10n::Argument::count("count", std::get<MeetingParticipantList::Added>(state).count)}));
  // This can change while the added state stays, so it too is decided on every refresh.
  showIf(notKept_, shown == Shown::added && context_.meeting.participantList().screenshotNotKept());
}

void DropArea::showState(Shown shown) {
  // With the same state, the words, font and frame are already right.
  if (shown_ == shown) return;
  shown_ = shown;
  const auto look = context_.appearance;
  showIf(ground_, shown != Shown::killSwitch);
  showIf(undo_, shown == Shown::added);
  showIf(second_, shown == Shown::failed);
  const auto font = Typography::callout();
  // The font is set in both directions, so that the medium weight goes again when the drag leaves.
  line_->setFont(shown == Shown::dragOver ? Typography::weighted(font, QFont::Medium) : font);
  // Gives the look of each state in one place. The switch has no default, so a compiler that warns
  // about unhandled values can point out a new state that has no face.
  const auto face = [shown]() -> std::optional<DropFace> {
    switch (shown) {
      case Shown::rest:
        return DropFace{L10n::dropRest, &Palette::cardTertiaryText, nullptr, &Palette::dropBorder, 1, true};
      case Shown::dragOver:
        return DropFace{L10n::dropOver, &Palette::accent, &Palette::accentTint8, &Palette::accent, 1.5, true};
      case Shown::reading:
        return DropFace{
            L10n::dropReading, &Palette::cardSecondaryText, &Palette::cardFill, &Palette::separator, 1, false};
      case Shown::added:
        return DropFace{std::nullopt, &Palette::label, &Palette::cardFill, &Palette::separator, 1, false};
      case Shown::nothingNew:
        return DropFace{L10n::dropNothingNew, &Palette::cardSecondaryText, nullptr, &Palette::separator, 1, false};
      case Shown::failed:
        return DropFace{L10n::dropFailedFirstLine, &Palette::errorText, nullptr, &Palette::dropBorder, 1, true};
      case Shown::killSwitch:
        break;
    }
    return std::nullopt;
  }();
  // The switch's notice stands in the area's place: the hidden ground keeps a plain look.
  if (!face) return ground_->setLook({});
  // The added state has no words here, so the line keeps its old text until refresh writes the
  // count.
  if (face->words) setTextIf(line_, context_.strings.words(*face->words));
  setColour(line_, *face->text, look);
  // A face without a fill gets a transparent one, and the frame is drawn with the edge, width and
  // dashes the face names. Dragging over, for example, gives a tinted ground with a dashed edge
  // 1.5 wide.
  ground_->setLook({face->fill ? qColour(*face->fill, look) : QColor(Qt::transparent), qColour(*face->edge, look),
                    face->edgeWidth, face->dashed, 6});
}

}  // namespace tallowmere::app

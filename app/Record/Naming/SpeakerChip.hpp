#pragma once

#include <QRectF>
#include <QString>

#include "core/Appearance/Colour.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

class QPainter;

// The look of a speaker's name where it opens a run of the transcript: how far the turn's voice
// is named shows at a glance. The user's own name is plain words; a confirmed name gets a fill
// under the pointer; a voice with no name a solid outline with a dot; a guess not yet kept a
// dashed outline with a question mark. The outline reaches 4 points before the name and 18 after
// it, where the mark sits, so the words leave room for it (`room`).
namespace tallowmere::app::SpeakerChip {

enum class Look { plain, confirmed, unnamed, guess };

Look of(const DisplayLine::Turn& turn);
// The text the first line of the turn leaves for the name: the name, and two en spaces for the
// mark of a voice not yet confirmed.
QString room(const QString& name, Look look);
// How many characters of `room` follow the name.
int roomAfterName(Look look);
// Paints the chip around the name's rectangle (before the name itself is drawn over it).
void paintRunIn(QPainter& painter, const QRectF& name, Look look, bool dimmed, bool hovering, Appearance appearance);
// Where the mark of an unnamed voice or a guess lies, for the name's rectangle.
QRectF markRect(const QRectF& name, Look look);

}  // namespace tallowmere::app::SpeakerChip

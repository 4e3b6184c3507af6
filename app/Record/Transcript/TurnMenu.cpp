/*
 * Builds the menu for a turn, choosing between one that acts on the whole selection and one that
 * acts on the turn alone. Titles are worded while the menu is built; the model is called again
 * when an item is triggered. Each handler therefore holds the shared model and its own copies of
 * the values it needs, so the turn, segment and strings passed in are not used after the call
 * returns. The caller owns the menu, and with it the items and submenus.
 */
#include "app/Record/Transcript/TurnMenu.hpp"

#include "app/Library/LibraryWords.hpp"
#include "app/Record/Transcript/TranscriptPasteboard.hpp"
#include "app/UI/QtText.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Naming/SpeakerEvidence.hpp"

namespace tallowmere::app::TurnMenu {

namespace {

QString words(const L10n::Strings& strings, L10n::Key key) { return qText(strings.words(key)); }

// A submenu item that stays disabled while it has nothing to offer.
QMenu* submenu(QMenu& menu, const QString& title, const char* name) {
  // The parent menu owns the submenu, so the pointer returned must not be deleted. Enabling is
  // left to the callers, who can judge it only after filling the submenu.
  QMenu* targets = menu.addMenu(title);
  targets->menuAction()->setObjectName(name);
  targets->setObjectName(name);
  return targets;
}

// The speakers a selection's turns can be moved to: every speaker line but those set aside, and
// the selection's own speaker when it holds one voice only.
std::vector<SpeakerLine> moveTargets(LibraryModel& library) {
  const auto voices = library.lines().selectedVoices();
  std::vector<SpeakerLine> targets;
  for (const auto& line : library.naming().speakerLines()) {
    if (std::holds_alternative<SpeakerLabel::NotParticipant>(line.label.value)) continue;
    // Compared as sets, so order and repeats in `voiceIDs` don't matter. With only voice A
    // selected, a line holding just A is skipped, while a line holding A and B stays a target.
    if (voices.size() == 1 && std::set<base::UUID>(line.voiceIDs.begin(), line.voiceIDs.end()) == voices) continue;
    targets.push_back(line);
  }
  return targets;
}

// Copy Transcript: the whole transcript, as Markdown and as plain text.
void addCopyTranscript(QMenu& menu, const std::shared_ptr<LibraryModel>& library, const L10n::Strings& strings) {
  QAction* copy = menu.addAction(words(strings, L10n::menuCopyTranscript));
  copy->setObjectName("menu.copyTranscript");
  copy->setEnabled(library->output().canCopyTranscript());
  QObject::connect(copy, &QAction::triggered, [library] {
    // Recorded only when the copy reports success. The `false` asks for the whole transcript,
    // where the copy of selected turns passes `true`.
    if (TranscriptPasteboard::copyFrom(*library, false)) library->output().recordTranscriptCopied();
  });
}

std::unique_ptr<QMenu> several(const std::shared_ptr<LibraryModel>& library, const L10n::Strings& strings,
                               std::int64_t count) {
  auto menu = std::make_unique<QMenu>();
  // Puts the number of selected turns into a title: with three turns selected, both the copy and
  // the move title are filled with 3. It captures by reference, so it must not be kept in a
  // handler.
  const auto counted = [&](L10n::FormatKey key) {
    return qText(strings.fill(key, {L10n::Argument::count("count", count)}));
  };
  QAction* copyTurns = menu->addAction(counted(L10n::turnCopyCountFormat));
  copyTurns->setObjectName("library.turn.copyCount");
  QObject::connect(copyTurns, &QAction::triggered, [library] {
    if (TranscriptPasteboard::copyFrom(*library, true)) library->lines().recordTurnsCopied(CopyScope::turns);
  });
  addCopyTranscript(*menu, library, strings);
  menu->addSeparator();
  QMenu* move = submenu(*menu, counted(L10n::turnMoveCountFormat), "library.turn.moveCount");
  for (const auto& line : moveTargets(*library)) {
    QAction* target = move->addAction(qText(LibraryWords::label(strings, line.label)));
    // The voice is copied out because the list of targets is gone by the time the item is
    // triggered. The turns aren't passed along, only the voice they go to.
    QObject::connect(target, &QAction::triggered,
                     [library, voice = line.id()] { library->naming().moveSelectedTurns(voice); });
  }
  // Checked after the loop, since the submenu is empty until then.
  move->menuAction()->setEnabled(!move->isEmpty());
  menu->addSeparator();
  QAction* setAside = menu->addAction(words(strings, L10n::menuNotParticipant));
  setAside->setObjectName("menu.notParticipant");
  // Only a selection within one voice, not the person's own, can be set aside.
  const auto voices = library->lines().selectedVoices();
  // The size test must come first: it keeps `begin()` from being dereferenced on an empty set.
  setAside->setEnabled(voices.size() == 1 && !library->naming().isUserVoice(*voices.begin()));
  // The handler's capture reads `begin()` as soon as it is connected, so this is reached only when
  // exactly one voice was found.
  if (setAside->isEnabled())
    QObject::connect(setAside, &QAction::triggered,
                     [library, voice = *voices.begin()] { library->naming().setNotParticipant(voice, false); });
  return menu;
}

// The people the segment's turn can be moved to; an attendee of the meeting carries a note.
void addPeople(QMenu& move, const std::shared_ptr<LibraryModel>& library, const L10n::Strings& strings,
               const DisplayLine::Segment& segment) {
  // The people offered depend on the segment's voice, and the move names the segment's own index
  // rather than that of the row clicked, so the choice follows the segment the menu was opened on.
  for (const auto& person : library->naming().people(segment.voiceID)) {
    QString title = qText(LibraryWords::label(strings, person.label));
    if (person.isAttendee) title += "  " + words(strings, L10n::suggestionAttendee);
    QAction* target = move.addAction(title);
    QObject::connect(target, &QAction::triggered,
                     [library, index = segment.index, person] { library->naming().moveTurn(index, person); });
  }
  move.menuAction()->setEnabled(!move.isEmpty());
}

}  // namespace

std::unique_ptr<QMenu> make(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, std::int64_t index,
                            const DisplayLine::Turn& turn, const DisplayLine::Segment& segment) {
  const auto& selected = library->lines().selectedTurns.get();
  // With turns 4 and 7 selected, a menu on 7 acts on both and counts 2, while a menu on 5 acts on
  // 5 alone. A selection of one turn also gets the single menu.
  if (selected.size() >= 2 && selected.contains(index))
    return several(library, strings, static_cast<std::int64_t>(selected.size()));

  auto menu = std::make_unique<QMenu>();
  const double start = turn.start;
  QAction* play = menu->addAction(words(strings, L10n::turnPlayFromHere));
  play->setObjectName("library.turn.playFromHere");
  QObject::connect(play, &QAction::triggered, [library, start] { library->lines().playFrom(start); });
  QAction* copy = menu->addAction(words(strings, L10n::turnCopy));
  copy->setObjectName("library.turn.copy");
  // One turn is copied as its plain words only.
  QObject::connect(copy, &QAction::triggered, [text = turn.text] { TranscriptPasteboard::writePlain(text); });
  addCopyTranscript(*menu, library, strings);
  menu->addSeparator();
  addPeople(*submenu(*menu, words(strings, L10n::turnMoveTo), "library.turn.moveTo"), library, strings, segment);
  // The person's own voice is never set aside; a turn without voices has nothing to set aside.
  if (turn.voiceIDs.empty() || library->naming().isUserVoice(turn.voiceIDs.front())) return menu;
  // Added only past the early return, so a menu that ends with the move submenu has no trailing
  // separator.
  menu->addSeparator();
  const base::UUID voice = turn.voiceIDs.front();
  // Read once and captured, so the title, the object name and the action agree even if the
  // speaker's label changes while the menu is open. The first voice stands for the whole turn
  // here, as in the test above.
  const bool setAside = std::holds_alternative<SpeakerLabel::NotParticipant>(turn.speaker.value);
  QAction* participant = menu->addAction(words(strings, setAside ? L10n::thisIsAParticipant : L10n::notParticipant));
  participant->setObjectName(setAside ? "library.pane.participant" : "naming.notParticipant");
  QObject::connect(participant, &QAction::triggered, [library, voice, setAside] {
    if (setAside)
      library->naming().setParticipant(voice);
    else
      library->naming().setNotParticipant(voice, false);
  });
  return menu;
}

}  // namespace tallowmere::app::TurnMenu

#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

#include "app/Record/PlayerMessage.hpp"
#include "app/UI/Announcer.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QHBoxLayout;
class QLabel;
class QToolButton;
class QFrame;

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class LinkButton;
class RecordingDownloadBar;

// The row of playback controls under the record's heading: play or pause, the playback position
// and the record's length, room for the speaker strip, one line of words (the audio still on the
// computer that recorded it, the selected speaker with a link to show everyone, or who speaks),
// and small buttons to save a still of the screen video, to show or hide the video pane and to
// show or hide the speaker lanes (never in the video window, whose strip stays compact).
// Above the row, a line says when the record's audio here cannot be played. Screen-reader users
// hear when playback starts or stops and which speaker was selected. It reads the model
// and its player on every refresh and changes only what differs; the clock keeps the width of its
// widest form so nothing beside it moves while it runs. Presses go to the model.
class PlayerBar final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class PlayerBarParts;

 public:
  PlayerBar(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
            QWidget* parent = nullptr, bool inWindow = false);

  void refresh();
  // What changes as the record plays (glyph, clock, message, announcements), for every playback beat;
  // the buttons beside it change only with the record and are left to `refresh`.
  void refreshPlayback();
  void setAppearance(Appearance appearance);
  QLabel& position() const { return *position_; }
  QLabel& length() const { return *length_; }
  QLabel& message() const { return *message_; }
  QToolButton& stillButton() const { return *still_; }
  QToolButton& videoToggle() const { return *video_; }
  // Where the speaker strip goes in the row.
  void setStrip(QWidget* strip);
  // Who tells screen-reader users the bar's news; the window's accessible announcer unless set.
  void setAnnouncer(std::unique_ptr<Announcer> announcer) { announcer_ = std::move(announcer); }

 private:
  // The window that shows the bar owns the library, so the bar never keeps it alive.
  std::weak_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  void resizeEvent(QResizeEvent* event) override;
  void showMessage();
  void placeMessage();
  void putMessage(bool below);
  // Whether, laid out in the row, the message or its link gets less width than its words need.
  bool messageSqueezedInRow();
  void restyleMessage(PlayerMessage::Message::Kind kind);
  void showToggles();
  void showVideoToggle();
  void announceChanges();

  QLabel* failed_;
  QToolButton* play_;
  QLabel* position_;
  QLabel* length_;
  QWidget* stripSlot_;
  QLabel* message_;
  QWidget* messageGroup_;
  QWidget* messageLine_;
  QHBoxLayout* row_;
  bool messageBelow_ = false;
  RecordingDownloadBar* fetchBar_;
  LinkButton* showEveryone_;
  LinkButton* tryAgain_;
  QToolButton* still_;
  QToolButton* video_;
  QFrame* divider_;
  QToolButton* lanes_;
  // What the play button shows: the pause glyph, and whether it is dimmed.
  std::optional<std::pair<bool, bool>> shownGlyph_;
  std::optional<bool> shownLanes_;
  // What the video toggle shows: the pane shown, and the screen's face (else the camera's).
  std::optional<std::pair<bool, bool>> shownVideo_;
  bool inWindow_ = false;
  // The kind of message whose look the line has; restyled only when the kind changes.
  std::optional<PlayerMessage::Message::Kind> shownMessageKind_;
  std::unique_ptr<Announcer> announcer_;
  // What the announcements last heard; only changes are announced, not the first values.
  std::optional<bool> heardPlaying_;
  std::optional<std::optional<base::UUID>> heardSelection_;
};

}  // namespace tallowmere::app

#pragma once

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/Record/RecordNotice.hpp"
#include "app/Record/Transcript/TurnHits.hpp"
#include "app/Record/Video/VideoPlaybacks.hpp"
#include "app/UI/CoalescedCall.hpp"
#include "base/ChangeNotifier.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class HeadingShadow;
class KillSwitchMessage;
class NamingFieldHost;
class PlayerBar;
class RecordHeading;
class RecordTitleField;
class TranscriptStripView;
class VoiceStrip;
class TranscriptLinesView;
class VideoPaneDividerView;
class VideoPaneView;

// The middle pane of the library window while a record is open: its heading with the title
// field, the video pane with its divider while the record has a screen or camera movie, the
// player bar while the record can be played, and its body: the transcript, or the notice that
// says why there is none and what can be done. It draws the window's `LibraryModel`
// and the model's player, after each of their change notices, and decides nothing itself.
class RecordView final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class RecordViewParts;

 public:
  RecordView(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
             QWidget* parent = nullptr);
  ~RecordView() override;

  // Reads the open record, its lines and the player again; changes only what differs.
  void refresh();
  void setAppearance(Appearance appearance);
  // The window's action that turns to the person's own transcription key.
  std::function<void()> useOwnKey;
  // Shows a file in the file manager: its folder opens.
  std::function<void(const std::filesystem::path&)> reveal;
  // A video tile's button: the movie in the video window.
  std::function<void(RecordedVideo)> openVideoWindow;
  // The program's two movie players, which this view's pane loads.
  const VideoPlaybacks& videos() const { return videos_; }
  VideoPaneView& videoPane() const { return *videoPane_; }
  VideoPaneDividerView& videoDivider() const { return *videoDivider_; }

  TurnHits& hits() { return *hits_; }
  RecordHeading& heading() const { return *heading_; }
  RecordTitleField& titleField() const;
  TranscriptLinesView& transcript() const { return *transcript_; }
  NamingFieldHost& naming() const { return *naming_; }
  // The speaker strip's full form under the player bar.
  TranscriptStripView& strip() const { return *strip_; }
  const std::optional<RecordNotice>& notice() const { return shownNotice_; }
  // Transcript lines are scrolled under the heading, which then casts its shadow.
  bool scrolledUnder() const;

 private:
  // A change of the naming field alone: only the field, its card and the labels showing its draft
  // are read again.
  void namingSoon();
  void refreshNaming();
  // A beat of the player: only what shows the playhead is read again.
  void beatSoon();
  void beat();
  void showNotice(const std::optional<RecordNotice>& notice);
  // The used-up allowance for a record held by it; asks the service once per record while it
  // is not known yet.
  std::optional<UsedAllowance> allowanceFor(const OpenRecord& open);
  void act(RecordNotice::Action action);
  void showScrolledUnder();
  // Shows or hides the video pane by the record, the person's choice and the width, and gives it
  // the height the stored share of the column asks for.
  void placeVideoPane();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::shared_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  // Shared with the transcript, which may outlive this object's members while Qt deletes children.
  std::shared_ptr<TurnHits> hits_ = std::make_shared<TurnHits>();
  RecordHeading* heading_;
  HeadingShadow* headingShadow_;
  VideoPlaybacks videos_;
  VideoPaneView* videoPane_;
  VideoPaneDividerView* videoDivider_;
  // The player section's height when last shown, kept while it is away.
  int playerHeight_ = 0;
  PlayerBar* player_;
  TranscriptStripView* rowStrip_;
  TranscriptStripView* strip_;
  VoiceStrip* voiceStrip_ = nullptr;
  // What the voice strip's marks were gathered from.
  struct PlacesShown {
    bool fromLines = false;
    std::int64_t linesVersion = -1;
    std::size_t lineCount = 0;
    double length = 0;
    bool operator==(const PlacesShown&) const = default;
  };
  std::optional<PlacesShown> placesShown_;
  std::optional<base::UUID> allowanceAskedFor_;
  QWidget* notice_;
  QLabel* noticeTitle_;
  QLabel* noticeDetail_;
  QProgressBar* noticeProgress_;
  QWidget* noticeActions_;
  QWidget* killSwitchRow_ = nullptr;
  KillSwitchMessage* killSwitch_ = nullptr;
  QVBoxLayout* body_;
  TranscriptLinesView* transcript_;
  NamingFieldHost* naming_;
  std::optional<RecordNotice> shownNotice_;
  bool noticeShown_ = false;
  std::vector<base::Observation> observations_;
  CoalescedCall refreshSoon_{*this, [this] { refresh(); }};
  bool beatPending_ = false;
  bool namingPending_ = false;
};

}  // namespace tallowmere::app

#pragma once

#include <QScrollArea>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Library/RecordingBlocks.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QVBoxLayout;

namespace tallowmere {
struct KeptBackLine;
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class FactsGroup;
struct RecordFactsShown;
class SheetSlot;
class SpeakerNameField;
class SpeakerPane;
class SpeakerRow;

// The facts tab of the facts pane for the open record: when and how long, its speakers and the
// attendees who did not speak, what has happened to it since, and how it was recorded. Each part
// is built again only when what it shows changed; speaker rows follow selection and hovering in
// place, so the row under the pointer is never rebuilt under it.
class RecordFactsView final : public QScrollArea {
  Q_OBJECT
  // The tests' way to its parts (app/FactsPane/tests/FactsPaneParts.hpp).
  friend class RecordFactsViewParts;

 public:
  struct Acts {
    std::function<void(const base::UUID&)> resetSpeakers;
    std::function<void(const std::filesystem::path&)> reveal;
    // The records whose how-it-was-recorded section is open; kept by the window's layout.
    std::set<base::UUID>* recordingOpen = nullptr;
    // Where the naming field now lies, in window coordinates, for the window's press rule.
    std::function<void(std::optional<QRectF>)> fieldFrame;
    // The window's one sharing sheet, where the share facts' stop sheet opens.
    SheetSlot* sheets = nullptr;
    // The record's web row: none without one (no account that opens the web, or sync off);
    // otherwise whether the record is on the service. And the opening of the record there.
    std::function<std::optional<bool>(const base::UUID&)> webRow;
    std::function<void(const base::UUID&)> viewOnWeb;
  };

  RecordFactsView(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance, Acts acts,
                  QWidget* parent = nullptr);
  ~RecordFactsView() override;

  void refresh();

  SpeakerNameField& field() const { return *field_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  using Shown = RecordFactsShown;
  void buildWhen();
  void buildSpeakers();
  void buildPane();
  void dropPane();
  void buildHappened();
  void addSharing(FactsGroup& group);
  void addWebRow(FactsGroup& group, bool onTheWeb);
  void addEveryMeetingWaiting(FactsGroup& group);
  void addKeptBack(FactsGroup& group, const KeptBackLine& line);
  void buildRecording();
  void showRows();
  void showField();
  bool listKey(QKeyEvent* event);
  void openSelected(const QString& typed);
  void refocusList();

  std::shared_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  Acts acts_;
  QVBoxLayout* column_;
  QWidget* when_ = nullptr;
  FactsGroup* speakers_ = nullptr;
  QWidget* list_;
  QVBoxLayout* listColumn_;
  QWidget* happened_ = nullptr;
  QWidget* recording_ = nullptr;
  SpeakerNameField* field_;
  std::map<base::UUID, SpeakerRow*> rows_;
  SpeakerPane* pane_ = nullptr;
  std::unique_ptr<Shown> shown_;
  std::optional<std::int64_t> fieldOpened_;
  qint64 namingEndedAt_ = 0;
  bool wasEditing_ = false;
};

}  // namespace tallowmere::app

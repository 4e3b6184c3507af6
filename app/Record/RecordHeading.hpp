#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/UUID.hpp"

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QVBoxLayout;

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class EveryMeetingHeadLines;
class LinkButton;
class RecordTitleField;
class SentLineView;

// The top of the record view: the title field, the line of facts with the links to the record's
// images and to the voices still to name, the line of when the record was made and with whom,
// and the passing messages about the open record (a failed delete or write, a finished export);
// where its Markdown copy was kept is told in the facts. It draws the window's `LibraryModel`;
// its links call it.
class RecordHeading final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class RecordHeadingParts;

 public:
  RecordHeading(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
                QWidget* parent = nullptr);

  void refresh();
  void setAppearance(Appearance appearance);
  // Shows a file in the file manager; the record view sets it.
  std::function<void(const std::filesystem::path&)> reveal;

  RecordTitleField& titleField() const { return *title_; }
  QLabel& facts() const { return *facts_; }
  QLabel& details() const { return *details_; }
  QLabel& message() const { return *message_; }
  QWidget& exported() const { return *exported_; }
  // With whom the record was just shared, and the every-meeting lines under it.
  SentLineView& sentLine() const { return *sentLine_; }
  EveryMeetingHeadLines* headLines() const { return headLines_; }

 private:
  void showFacts();
  void showMessage();
  void showSharing();

  std::shared_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  RecordTitleField* title_;
  QLabel* facts_;
  QLabel* imagesSeparator_;
  LinkButton* images_;
  QLabel* voicesSeparator_;
  LinkButton* voices_;
  QLabel* details_;
  QLabel* message_;
  QWidget* exported_;
  LinkButton* exportedShow_;
  SentLineView* sentLine_;
  QVBoxLayout* sharingColumn_ = nullptr;
  EveryMeetingHeadLines* headLines_ = nullptr;
  std::optional<base::UUID> headLinesRecord_;
};

}  // namespace tallowmere::app

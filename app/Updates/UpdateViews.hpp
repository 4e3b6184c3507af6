#pragma once

#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Appearance/Colour.hpp"
#include "core/Environment/AppInfo.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Updates/ReleaseNotes.hpp"
#include "core/Updates/UpdateAvailable.hpp"

namespace tallowmere {
class UpdatesModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The release notes of several builds, newest first, in a scrolling list; the running build's
// entry may be tagged. Notes are inline Markdown (`NotesMarkdown`): https links open in the
// browser, everything else is plain text; notes that do not parse are shown as written. With no
// builds it says why: the notes could not be loaded, or the build has no feed to bring them.
class NotesList : public QScrollArea {
 public:
  NotesList(const std::vector<ReleaseNotes::Build>& builds, std::optional<std::int64_t> marked,
            const L10n::Strings& strings, Appearance appearance, int height, QWidget* parent = nullptr,
            bool withoutFeed = false);
  // The rich text of one entry's notes: every outside character escaped.
  static QString rendered(const std::string& notes);
};

// The update window's content: the offered version, the running one, the notes since, and the
// two choices. Return installs; Escape (and the close box, through the window) is "later".
class UpdateWindowView : public QWidget {
 public:
  UpdateWindowView(const UpdateAvailable& update, const UpdatesModel& updates, const AppInfo& info,
                   std::function<void()> install, std::function<void()> later, const L10n::Strings& strings,
                   Appearance appearance, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> install_;
  std::function<void()> later_;
};

// The About window's content: the name, version and build, and the way to the release notes.
class AboutView : public QWidget {
 public:
  AboutView(const AppInfo& info, const std::string& name, std::function<void()> openReleaseNotes,
            const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);
};

// The release-notes window's content: the notes of the running build and the ones before it.
class ReleaseNotesView : public QWidget {
 public:
  ReleaseNotesView(const UpdatesModel& updates, const L10n::Strings& strings, Appearance appearance,
                   QWidget* parent = nullptr);
};

}  // namespace tallowmere::app

// The library model's request hooks that the window carries out itself: showing and removing one
// image, telling screen readers what a naming act changed, and opening the settings.
#include <QPointer>

#include "app/Library/ImagePreview.hpp"
#include "app/Library/LibraryWindow.hpp"
#include "app/Library/RecordQuestions.hpp"
#include "app/UI/Announcer.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

void LibraryWindow::fillModelHooks() {
  announcer_ = makeAccessibleAnnouncer(this);
  library_->media().presentImage = [this](const base::UUID& image) { openImage(image); };
  library_->media().askToRemoveImage = [this](const base::UUID& image) { questions_->askToRemoveImages({image}); };
  library_->naming().announce = [this](const LibraryNaming::NamingAnnouncement& said) {
    announcer_->announce(L10n::announceRenamed(strings_, said.turns, said.name), Announcer::Priority::normal);
  };
  // A hook left unset is skipped by the model, so a program without settings offers none.
  if (actions_.openSettings) library_->openSettings = [this] { actions_.openSettings(); };
}

void LibraryWindow::openImage(const base::UUID& image) {
  auto opening = ImagePreview::opening(*library_, strings_, image);
  if (!opening) return;
  library_->media().imageOpened(image);
  // A preview already open gives way to the new one, which starts on the image asked for.
  if (preview_) preview_->close();
  preview_ = new ImagePreview(std::move(opening->items), opening->first, this);
  preview_->setAttribute(Qt::WA_DeleteOnClose);
  preview_->show();
  preview_->raise();
  preview_->activateWindow();
}

}  // namespace tallowmere::app

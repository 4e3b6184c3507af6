/*
 * Makes the library window when it is first asked for and keeps that one for later requests. The
 * public calls go through open(), which runs make() if no window exists, and two of them then
 * steer the library model inside the window to a record or to the people screen. make() joins the
 * live application model to a library model and gives the window its actions, which call the model
 * or the hooks.
 */
#include "app/Shell/ShellLibrary.hpp"

#include <QMenuBar>

#include "app/Library/LibraryActions.hpp"
#include "app/Library/LibraryWindow.hpp"
#include "app/Settings/SettingsWindow.hpp"
#include "app/Shell/WebActions.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/AudioImports.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibrarySharingApp.hpp"
#include "core/Library/RecordPlayerLink.hpp"
#include "core/People/LibraryPeople.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/Shares/ShareLinkSite.hpp"
#include "platform/Appearance/DesktopLook.hpp"

namespace tallowmere::app {

// menu_ is read from menuHeld_, so menuHeld_ must stay declared before it in the class: members
// are initialised in that order.
ShellLibrary::ShellLibrary(std::shared_ptr<AppModel> model, const L10n::Strings& strings, base::MainQueue& mainQueue,
                           std::unique_ptr<QMenuBar> menu, Hooks hooks)
    : model_(std::move(model)),
      strings_(strings),
      mainQueue_(mainQueue),
      hooks_(std::move(hooks)),
      menuHeld_(std::move(menu)),
      menu_(menuHeld_.get()) {}

// Defined here, where LibraryWindow and QMenuBar are complete types, because the unique_ptr
// members delete them.
ShellLibrary::~ShellLibrary() = default;

void ShellLibrary::open(bool byLaunch) {
  if (!window_) make();
  window_->present(byLaunch);
}

void ShellLibrary::openOn(const base::UUID& recordID, std::optional<OpenSource> from) {
  hooks_.closePanel();
  open(false);
  window_->library().openRecord().select(recordID, from);
}

void ShellLibrary::openOnPeopleSharing() {
  open(false);
  auto& library = window_->library();
  if (!library.libraryPeople) return;
  library.libraryPeople->model().showSharing();
}

// The window follows the application model; its commands reach the rest through the hooks.
void ShellLibrary::make() {
  auto live =
      std::make_shared<LiveLibraryApp>(model_, mainQueue_, std::make_shared<RecordPlayerLink>(model_->player()));
  auto library = LibraryModel::make(std::move(live));
  LibraryPeople::attach(*library, model_);
  // The share controls follow the running sharing pass: enabled while an account is signed in.
  library->sharing().attachSharing(model_->sync().librarySharing());
  // The import action holds the library weakly so that it does not keep it alive; once the library
  // is gone, an import answers 0.
  std::weak_ptr<LibraryModel> weakLibrary = library;
  // A raw pointer is enough for the actions: model_ is declared before window_, so the window they
  // are moved into is destroyed first.
  auto* model = model_.get();
  LibraryActions actions;
  actions.recording.start = [model] { model->recording().startRecording(); };
  actions.recording.canStart = [model] { return model->recording().canStartRecording(); };
  actions.recording.waitsForTerms = [model] { return model->recording().startWaitsForTerms(); };
  // Looked up when the command runs, so a showTerms set after make() is still used, and an empty
  // one is skipped.
  actions.recording.showTerms = [model] {
    if (model->showTerms) model->showTerms(false);
  };
  actions.recording.finish = hooks_.finishRecording;
  actions.recording.activity = [model] { return model->state().recording; };
  actions.importFiles = [weakLibrary](const std::vector<std::filesystem::path>& files) -> std::int64_t {
    auto held = weakLibrary.lock();
    return held ? held->media().importFiles(files) : 0;
  };
  actions.importRefusal = [model] { return model->imports().refusal(); };
  actions.clearImportRefusal = [model] { model->imports().clearRefusal(); };
  actions.openSettings = [this] { hooks_.openSettings(std::nullopt); };
  actions.reveal = hooks_.reveal;
  actions.openReportBug = hooks_.openReportBug;
  actions.openMyReports = hooks_.openMyReports;
  actions.web = webActionsOf(*model_);
  actions.shareSite = shareLinkSite(model_->environment().account.serviceInUse);
  // These two callbacks are set before the library is moved into the window below, which leaves
  // this pointer empty.
  library->openTranscriptionSettings = [this] { hooks_.openSettings(settings::SettingsTab::transcription); };
  library->openDownloadedRecordings = [this] { hooks_.openSettings(settings::SettingsTab::general); };
  window_ = std::make_unique<LibraryWindow>(std::move(library), std::move(actions), strings_,
                                            platform::currentDesktopLook().appearance);
  window_->follow(model_->changeNotifier());
  window_->attachCommands(*menu_);
  // Ownership leaves menuHeld_ here; menu_ stays as a plain pointer to the same bar.
  window_->setMenuBar(menuHeld_.release());
}

}  // namespace tallowmere::app

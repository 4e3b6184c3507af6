/*
 * Asks each question with a fresh Qt dialog and turns the outcome into an optional path. Both
 * choosers open at the folder startFolder() names and read their answer through chosenOf(), so
 * cancelling looks the same to callers of either. Showing files is passed straight to the
 * platform's file manager object, which DesktopReveal owns.
 */
#include "app/Export/FileDialogs.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/App/FileManagerReveal.hpp"

namespace tallowmere::app {
namespace {

std::optional<std::filesystem::path> chosenOf(QFileDialog& dialog) {
  // exec() runs its own event loop, so other events are still handled while the caller waits here.
  // An accepted dialog with nothing selected counts as cancelled, which also keeps front() off an
  // empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

QString startFolderText() { return QString::fromStdString(FileDialogs::startFolder().string()); }

}  // namespace

std::filesystem::path FileDialogs::startFolder() {
  // Qt reads the user folders file on each call, and names $HOME/Documents where it names none.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents.toStdString();
  return QDir::homePath().toStdString();
}

std::optional<std::filesystem::path> QtFileDialogs::save(QWidget& over, const Save& ask) {
  QFileDialog dialog(&over, ask.title);
  dialog.setDirectory(startFolderText());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (!ask.filter.isEmpty()) dialog.setNameFilter(ask.filter);
  if (!ask.suffix.isEmpty()) dialog.setDefaultSuffix(ask.suffix);
  dialog.selectFile(ask.suggestedName);
  return chosenOf(dialog);
}

std::optional<std::filesystem::path> QtFileDialogs::openImage(QWidget& over, const QString& title,
                                                              const QString& filter) {
  QFileDialog dialog(&over, title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(filter);
  dialog.setDirectory(startFolderText());
  return chosenOf(dialog);
}

DesktopReveal::DesktopReveal() : fileManager_(std::make_unique<platform::FileManagerReveal>()) {}

// Defined here because the header only declares FileManagerReveal, and unique_ptr needs the whole
// type to delete it.
DesktopReveal::~DesktopReveal() = default;

void DesktopReveal::show(const std::vector<std::filesystem::path>& files) { fileManager_->reveal(files); }

}  // namespace tallowmere::app

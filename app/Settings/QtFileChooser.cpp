/*
 * Asks for a folder or a save path through a modal Qt dialog and answers with the path, or with
 * none when the person backs out. Each chooser sets up its own dialog on the stack, then hands it
 * to one shared step that runs it and reads the choice; nothing is written to disk here.
 */
#include <QFileDialog>

#include "app/Settings/SettingsPorts.hpp"

namespace tallowmere::app::settings {
namespace {

std::optional<std::filesystem::path> chosenPath(QFileDialog& dialog) {
  // Blocks in a nested event loop until the dialog closes. The emptiness check guards `front()`,
  // which needs at least one entry.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

std::optional<std::filesystem::path> chosenFileToSave(QWidget& over, const QString& suggestedName,
                                                      const QString& filter, const QString& suffix) {
  QFileDialog dialog(&over);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(filter);
  // Added only to a name typed without a suffix: with "json", `notes` comes back as `notes.json`.
  dialog.setDefaultSuffix(suffix);
  dialog.selectFile(suggestedName);
  return chosenPath(dialog);
}

}  // namespace

std::optional<std::filesystem::path> QtFileChooser::chooseFolder(QWidget& over,
                                                                 const std::optional<std::filesystem::path>& start,
                                                                 const QString& prompt, const QString& message) {
  QFileDialog dialog(&over, message);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::Accept, prompt);
  if (start) dialog.setDirectory(QString::fromStdString(start->string()));
  return chosenPath(dialog);
}

std::optional<std::filesystem::path> QtFileChooser::chooseJSONFile(QWidget& over, const QString& suggestedName) {
  return chosenFileToSave(over, suggestedName, "JSON (*.json)", "json");
}

std::optional<std::filesystem::path> QtFileChooser::chooseTextFile(QWidget& over, const QString& suggestedName) {
  return chosenFileToSave(over, suggestedName, "Text (*.txt)", "txt");
}

}  // namespace tallowmere::app::settings

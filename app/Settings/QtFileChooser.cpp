#include <QFileDialog>

#include "app/Settings/SettingsPorts.hpp"

namespace tallowmere::app::settings {

std::optional<std::filesystem::path> QtFileChooser::chooseFolder(QWidget& over,
                                                                 const std::optional<std::filesystem::path>& start,
                                                                 const QString& prompt, const QString& message) {
  QFileDialog dialog(&over, message);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::Accept, prompt);
  if (start) dialog.setDirectory(QString::fromStdString(start->string()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

std::optional<std::filesystem::path> QtFileChooser::chooseJSONFile(QWidget& over, const QString& suggestedName) {
  QFileDialog dialog(&over);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter("JSON (*.json)");
  dialog.setDefaultSuffix("json");
  dialog.selectFile(suggestedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

std::optional<std::filesystem::path> QtFileChooser::chooseTextFile(QWidget& over, const QString& suggestedName) {
  QFileDialog dialog(&over);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter("Text (*.txt)");
  dialog.setDefaultSuffix("txt");
  dialog.selectFile(suggestedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace tallowmere::app::settings

#pragma once

#include <QObject>
#include <filesystem>
#include <vector>

#include "app/Export/FileDialogs.hpp"

namespace tallowmere::app {

// Shows files selected in the person's file manager through the desktop's FileManager1 service;
// where no file manager answers, the folder of the first file opens instead. Never runs a command.
class FileManagerReveal final : public FileReveal {
 public:
  void show(const std::vector<std::filesystem::path>& files) override;
};

// One request to the file manager, waiting for its answer on the main thread; it goes with it.
class FileManagerCall final : public QObject {
  Q_OBJECT

 public:
  explicit FileManagerCall(std::filesystem::path folder) : folder_(std::move(folder)) {}

 private Q_SLOTS:
  void shown();
  void refused();

 private:
  std::filesystem::path folder_;
};

}  // namespace tallowmere::app

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QString;
class QWidget;

namespace tallowmere::app::settings {

// The desktop's file choosers, as the settings window uses them; tests answer in their place.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // A folder, chosen over `over`; none when the person cancels.
  virtual std::optional<std::filesystem::path> chooseFolder(QWidget& over,
                                                            const std::optional<std::filesystem::path>& start,
                                                            const QString& prompt, const QString& message) = 0;
  // Where to save a JSON file offered under `suggestedName`; none when cancelled.
  virtual std::optional<std::filesystem::path> chooseJSONFile(QWidget& over, const QString& suggestedName) = 0;
  // Where to save a plain text file offered under `suggestedName`; none when cancelled.
  virtual std::optional<std::filesystem::path> chooseTextFile(QWidget& over, const QString& suggestedName) = 0;
};

// Qt's file dialogs, which go through the desktop portal where one runs.
class QtFileChooser final : public FileChooser {
 public:
  std::optional<std::filesystem::path> chooseFolder(QWidget& over, const std::optional<std::filesystem::path>& start,
                                                    const QString& prompt, const QString& message) override;
  std::optional<std::filesystem::path> chooseJSONFile(QWidget& over, const QString& suggestedName) override;
  std::optional<std::filesystem::path> chooseTextFile(QWidget& over, const QString& suggestedName) override;
};

// The folder of recordings downloaded from the service (the program's: over the application
// model's `DownloadedRecordings`; a window without a record store has none and shows nothing
// downloaded). Both operations touch the disk and are called off the main thread.
class DownloadedRecordingsLink {
 public:
  virtual ~DownloadedRecordingsLink() = default;
  virtual std::int64_t bytes() = 0;
  // Removes every downloaded copy; answers the bytes freed.
  virtual std::int64_t removeAll() = 0;
};

// Making and saving the diagnostics file (the program's: `DiagnosticsFileLink`). A window given
// `NoDiagnostics` makes no file and offers none.
class DiagnosticsLink {
 public:
  struct File {
    std::string text;
    std::string suggestedName;
  };
  virtual ~DiagnosticsLink() = default;
  // On the main thread: takes what the file tells of the program now and makes the file away
  // from the main thread; `done` runs on the main thread with it, or with none when there is
  // nothing to make it from. While it works the setup's `makingDiagnostics` is up.
  virtual void make(std::function<void(std::optional<File>)> done) = 0;
  // Writes the text whole; false when it could not be written. Called off the main thread.
  virtual bool save(const std::string& text, const std::filesystem::path& to) = 0;
};

class NoDiagnostics final : public DiagnosticsLink {
 public:
  void make(std::function<void(std::optional<File>)>) override {}
  bool save(const std::string&, const std::filesystem::path&) override { return false; }
};

}  // namespace tallowmere::app::settings

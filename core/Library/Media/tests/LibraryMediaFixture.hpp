/*
 * Sets up a library with two recorded folders on disk, opens the first, and gives tests the means
 * to read back what the model did. Log lines are caught in a list and image dates come from a
 * table that tests fill, so neither the system log nor real image metadata is involved. The saved
 * details are read from disk on request, which shows what was stored rather than what the model
 * remembers.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Media/ImageMetadata.hpp"
#include "packages/logging/Log.hpp"
#include "testsupport/SourceFolder.hpp"

namespace tallowmere::library {

// Image date texts that tests set per image bytes; other bytes carry no date.
class ScriptedImageMetadata final : public ImageMetadata {
 public:
  // Bytes not in the table give empty texts, not a missing value: the image was read but carries
  // no date.
  std::optional<ImageDateTexts> dateTexts(base::ByteView image) const override {
    const auto found = texts.find(base::Bytes(image.begin(), image.end()));
    return found == texts.end() ? std::optional(ImageDateTexts{}) : std::optional(found->second);
  }
  // Keyed by the whole content, so two pictures need different tags to have different dates.
  // Reading takes no lock, so fill it before a background placing starts.
  std::map<base::Bytes, ImageDateTexts> texts;
};

class QuietSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// The library model with two records in the test's recordings folder, record 1 open. Record 1
// started at 2024-05-01 10:00:00 UTC, is 1200 s long and was paused at 300 s for 120 s.
class LibraryMediaTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The log and metadata below are put into the app's environment, so this has to run first.
    make();
    app->env.log = std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [] { return Timestamp{}; },
        [this](const marlowgate::LogLine& line) { logLines.push_back(line); }, std::make_shared<QuietSystemLog>());
    app->env.media.imageMetadata = metadata;
    RecordStoreSnapshot s;
    for (int n = 1; n <= 2; ++n) {
      std::filesystem::create_directories(folder(n));
      RecordingDetails details;
      details.id = id(n);
      details.title = "Record " + std::to_string(n);
      details.startedAt = Timestamp{1'714'557'600'000, 0};
      details.length = Seconds(1200);
      // For moments after the pause, clock time and record time differ by 120 s: 480 s after the
      // start is second 360 of the record.
      details.cuts = {{Seconds(300), Seconds(120), RecordingDetails::Cut::Cause::pause}};
      EXPECT_TRUE(DetailsStore::write(details, folder(n), app->env.identifiers.userID));
      RecordRow row;
      row.id = id(n);
      row.title = details.title;
      row.folderPath = folder(n).string();
      row.startedAt = details.startedAt;
      row.length = 1200;
      row.state = RecordRow::State::named;
      row.audioAvailable = true;
      s.records.push_back(row);
    }
    // The rows are published before the selection, with the details already on disk, so that
    // record 1 can be found and opened.
    app->publish(s);
    model->openRecord().select(id(1));
  }

  // Derived from a fixed name, so id(1) is the same value wherever it is called.
  static base::UUID id(int n) { return base::UUID::nameBased(base::UUID{}, "media record " + std::to_string(n)); }
  std::filesystem::path folder(int n) const { return root / "Recordings" / ("Record " + std::to_string(n)); }
  // Details that cannot be read come back empty instead of failing the test.
  RecordingDetails details(int n = 1) const { return DetailsStore::read(folder(n)).value_or(RecordingDetails{}); }

  // A 6 x 4 red picture of a format kept under tests/images; a `tag` after its end (which
  // readers pass over) makes pictures with their own bytes.
  static base::Bytes picture(const std::string& extension, std::uint8_t tag = 0) {
    auto bytes =
        base::files::readFile(testsupport::sourceFolder() / "core/Library/tests/images" / ("red-6x4." + extension))
            .value_or(base::Bytes{});
    // Tag 0 adds nothing and gives the file's own bytes.
    if (tag) bytes.push_back(tag);
    return bytes;
  }

  std::vector<std::string> codes() const {
    std::vector<std::string> all;
    for (const auto& line : logLines) all.push_back(line.code);
    return all;
  }
  std::int64_t logged(const std::string& code) const {
    return std::count_if(logLines.begin(), logLines.end(), [&](const auto& line) { return line.code == code; });
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& event : events()) names.emplace_back(event.name);
    return names;
  }
  std::vector<std::string> imageFiles(int n = 1) const {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code a missing images folder yields an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder(n) / "images", error))
      names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Fires every pending timer, as if their delays had passed.
  void fireTimers() {
    // The list is taken out first: a timer started by one of these actions joins a new list and
    // cannot disturb the loop.
    auto timers = std::exchange(app->timers, {});
    for (auto& timer : timers) timer.action();
  }

  std::shared_ptr<ScriptedImageMetadata> metadata = std::make_shared<ScriptedImageMetadata>();
  std::vector<marlowgate::LogLine> logLines;
};

}  // namespace tallowmere::library

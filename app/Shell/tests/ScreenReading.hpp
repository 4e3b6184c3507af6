#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Shell/tests/DesktopDriving.hpp"
#include "platform/Meeting/TesseractTextRecognizer.hpp"

// What the whole-program roads read off a program's display, as a person reads it: the sheet that
// just opened, the step its heading shows, the digits in its code boxes, and the words it says.
namespace tallowmere::app::testing {

// The program's shown windows that were not there before, popups left out: a sheet just opened.
inline std::optional<ProgramWindow> windowOpenedSince(const std::string& display,
                                                      const std::vector<ProgramWindow>& before) {
  for (const auto& window : programWindows(display)) {
    const bool known =
        std::any_of(before.begin(), before.end(), [&](const ProgramWindow& w) { return w.id == window.id; });
    if (!known && !window.popup) return window;
  }
  return std::nullopt;
}

// The heading of an account sheet as the display shows it: it changes with the sheet's step.
inline QImage headingOf(const std::string& display, const ProgramWindow& sheet) {
  return screenOf(display).copy(sheet.x + 16, sheet.y + 12, 220, 20);
}

// Whether the sheet shows a heading of another step than `before`: drawn, and not that one.
inline bool headingShownOtherThan(const std::string& display, const ProgramWindow& sheet, const QImage& before) {
  const QImage now = headingOf(display, sheet);
  bool inked = false;
  for (int y = 0; y < now.height() && !inked; ++y)
    for (int x = 0; x < now.width() && !inked; ++x) inked = QColor(now.pixel(x, y)).lightness() < 120;
  return inked && now != before;
}

// Whether the code step's box (0 to 5) shows a digit: dark ink across several columns of its
// middle, where an empty box's caret is a single one.
inline bool codeBoxHoldsADigit(const QImage& screen, const ProgramWindow& sheet, std::size_t box) {
  const QImage middle = screen.copy(sheet.x + 16 + 40 * int(box) + 7, sheet.y + 66, 17, 20);
  int inkedColumns = 0;
  for (int x = 0; x < middle.width(); ++x) {
    bool inked = false;
    for (int y = 0; y < middle.height() && !inked; ++y) inked = QColor(middle.pixel(x, y)).lightness() < 120;
    inkedColumns += inked;
  }
  return inkedColumns >= 3;
}

// Whether the open record's play button, at the left of its player bar, shows the pause glyph: two
// bars side by side, where the play glyph's triangle is one shape. Counted as runs of inked
// columns across the button's middle.
inline bool playButtonShowsPause(const QImage& screen, const ProgramWindow& library) {
  const QImage button = screen.copy(library.x + 526, library.y + 146, 24, 12);
  int runs = 0;
  bool inRun = false;
  for (int x = 0; x < button.width(); ++x) {
    bool inked = false;
    for (int y = 0; y < button.height() && !inked; ++y) inked = QColor(button.pixel(x, y)).lightness() < 120;
    runs += inked && !inRun;
    inRun = inked;
  }
  return runs == 2;
}

// The lines of text a window shows, read off the display as a person reads them.
inline std::vector<std::string> linesShownIn(const std::string& display, const ProgramWindow& window) {
  // Twice the size: the reader takes larger glyphs more surely.
  const QImage picture =
      screenOf(display)
          .copy(window.x, window.y, window.width, window.height)
          .scaled(window.width * 2, window.height * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) return {};
  // One engine for every read of the process: loading its model takes longer than reading a window.
  static tallowmere::platform::TesseractTextRecognizer reader(
      tallowmere::platform::TesseractTextRecognizer::Engine::kept);
  auto lines =
      reader.lines(base::ByteView(reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size())));
  return lines ? std::move(*lines) : std::vector<std::string>{};
}

// Letters and digits alone, in lower case: a line read off the screen compared without its spaces
// and marks, which the reader may take for others.
inline std::string lettersOf(const std::string& text) {
  std::string letters;
  for (const char c : text)
    if (std::isalnum(static_cast<unsigned char>(c))) letters += char(std::tolower(static_cast<unsigned char>(c)));
  return letters;
}

// Whether one of the lines read off a window says `words`.
inline bool linesSay(const std::vector<std::string>& lines, const std::string& words) {
  const auto wanted = lettersOf(words);
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return lettersOf(line).find(wanted) != std::string::npos; });
}

// Whether a window shows a line that says `words`.
inline bool windowSays(const std::string& display, const ProgramWindow& window, const std::string& words) {
  return linesSay(linesShownIn(display, window), words);
}

// The code an approval window shows: its line of six digits and no letters, read from the band of
// the window that holds it (the whole window's lines around it may run into it), else the whole.
inline std::optional<std::string> approvalCodeShown(const std::string& display, const ProgramWindow& window) {
  auto codeIn = [&](const ProgramWindow& part) -> std::optional<std::string> {
    for (const auto& line : linesShownIn(display, part)) {
      std::string digits;
      bool letters = false;
      for (const char c : line) {
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        letters = letters || std::isalpha(static_cast<unsigned char>(c));
      }
      if (!letters && digits.size() == 6) return digits;
    }
    return std::nullopt;
  };
  ProgramWindow band = window;
  band.x += 60;
  band.y += 150;
  band.width = std::min(300, window.width - 60);
  band.height = 75;
  if (auto code = codeIn(band)) return code;
  return codeIn(window);
}

// Whether an approval window says, in its first line (read alone), that the other computer joined.
inline bool approvalSaysJoined(const std::string& display, const ProgramWindow& window) {
  ProgramWindow firstLine = window;
  firstLine.height = std::min(firstLine.height, 56);
  return windowSays(display, firstLine, "The computer joined your account.");
}

// Whether the records list of the library window shows a row: the place of its first row, below
// the search field and the count line, holds more than the list's ground.
inline bool listShowsARow(const QImage& screen, const ProgramWindow& library) {
  const QImage row = screen.copy(library.x + 200, library.y + 110, 290, 55);
  for (int y = 0; y < row.height(); ++y)
    for (int x = 0; x < row.width(); ++x)
      if (row.pixel(x, y) != row.pixel(0, 0)) return true;
  return false;
}

// The line under the library's search field that counts the listed records, or those a search
// found, naming its words: read alone, it says which rows the list shows now, where a row seen
// there may still be one of the list before the last key.
inline ProgramWindow listCountLine(const ProgramWindow& library) {
  ProgramWindow line = library;
  line.x += 200;
  line.y += 80;
  line.width = 290;
  line.height = 26;
  return line;
}

// Whether the meeting window asks for a title: its title field, below the pause button, is outlined
// in the error colour. Only the field's left part is looked at: the recording's red dot sits at the
// right of the same line, and would answer before the question is asked.
inline bool asksForTitle(const QImage& screen, const ProgramWindow& meeting) {
  const QImage field = screen.copy(meeting.x + 8, meeting.y + 32, 180, 36);
  for (int y = 0; y < field.height(); ++y)
    for (int x = 0; x < field.width(); ++x) {
      const QColor colour = field.pixelColor(x, y);
      if (colour.red() > 150 && colour.green() < 110 && colour.blue() < 110) return true;
    }
  return false;
}

}  // namespace tallowmere::app::testing

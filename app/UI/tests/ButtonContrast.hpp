#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

// Whether the words on a window's buttons can be read, measured from the window's rendered pixels
// as a person sees them (styles, palettes and style sheets all applied), by the contrast ratio of
// the web's accessibility guidelines: at least 4.5 to 1 for the words of a control.
namespace tallowmere::app::testing {

inline constexpr double leastTextContrast = 4.5;

inline double relativeLuminance(QRgb colour) {
  const auto channel = [](int value) {
    const double s = value / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

inline double contrastRatio(QRgb a, QRgb b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct ButtonContrast {
  std::string button;  // its name and words
  double ratio = 1;
};

// Every visible, enabled button that shows words (its own text, or labels inside it), with the
// contrast of those words against the button's ground. Inside the button's edges, the ground is the
// colour most of its pixels have; the words' colour is the colour farthest from the ground among
// those that cover more than a few pixels, so a stray anti-aliased pixel does not count. Shades
// that share the top four bits of each channel count together: a thin glyph such as a close cross
// is drawn in many near shades, none of which alone covers a few pixels.
inline std::vector<ButtonContrast> buttonContrasts(QWidget& window) {
  const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const double scale = image.devicePixelRatio();
  std::vector<ButtonContrast> found;
  for (auto* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&window) || !button->isEnabled()) continue;
    QString words = button->text();
    for (auto* label : button->findChildren<QLabel*>())
      if (label->isVisibleTo(button)) words += label->text();
    words.remove('&');
    if (words.trimmed().isEmpty()) continue;
    const QRect inside = QRect(button->mapTo(&window, QPoint(0, 0)), button->size()).adjusted(3, 3, -3, -3);
    const QRect pixels = QRect(QPoint(int(inside.left() * scale), int(inside.top() * scale)),
                               QSize(int(inside.width() * scale), int(inside.height() * scale)))
                             .intersected(image.rect());
    if (pixels.isEmpty()) continue;
    std::map<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
      for (int x = pixels.left(); x <= pixels.right(); ++x) ++counts[image.pixel(x, y) & 0xffffff];
    const auto ground = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                          return a.second < b.second;
                        })->first;
    // Near shades together: each group counts its pixels and is measured by its member of least
    // contrast with the ground, so grouping never makes words read better than they do.
    struct Shade {
      int pixels = 0;
      double leastRatio = 0;
    };
    std::map<QRgb, Shade> shades;
    for (const auto& [colour, count] : counts) {
      auto& shade = shades[colour & 0xf0f0f0];
      const double ratio = contrastRatio(colour, ground);
      shade.leastRatio = shade.pixels == 0 ? ratio : std::min(shade.leastRatio, ratio);
      shade.pixels += count;
    }
    double best = 1;
    for (const auto& [key, shade] : shades)
      if (shade.pixels >= 4) best = std::max(best, shade.leastRatio);
    found.push_back({button->objectName().toStdString() + " \"" + words.toStdString() + "\"", best});
  }
  return found;
}

// The appearances every window is drawn in.
struct NamedAppearance {
  const char* name;
  bool dark;
  bool highContrast;
};
inline constexpr NamedAppearance everyAppearance[] = {
    {"light", false, false}, {"dark", true, false}, {"high contrast", false, true}, {"dark high contrast", true, true}};

}  // namespace tallowmere::app::testing

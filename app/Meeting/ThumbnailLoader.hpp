#pragma once

#include <QImage>
#include <QSize>
#include <filesystem>
#include <functional>

class QObject;

namespace tallowmere::app::ThumbnailLoader {

// Pictures whose header claims more pixels than this are not decoded at all.
inline constexpr long long maximumPixels = 100'000'000;

// Decodes the image file at `file` on a thread of `workPool()`, scaled while it is read so that it just
// covers `box` (in pixels; the aspect kept): the full-size picture is never held. `done` runs on
// the main thread with the result (a null image when the file is missing, unreadable or too
// large), and only while `receiver` still exists.
void load(const std::filesystem::path& file, QSize box, QObject* receiver, std::function<void(QImage)> done);

// The same decoding, on the calling thread.
QImage decodeScaled(const std::filesystem::path& file, QSize box);

}  // namespace tallowmere::app::ThumbnailLoader

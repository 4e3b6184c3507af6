#pragma once

namespace tallowmere {

// The one failure of opening anything shared: a sealed part, a manifest, a part list, a wrapped
// key, the partners file, or a part that could not be downloaded. It never says why, so a wrong
// key, altered bytes and a part moved to another share look alike.
struct ShareUnreadable {
  bool operator==(const ShareUnreadable&) const = default;
};

}  // namespace tallowmere

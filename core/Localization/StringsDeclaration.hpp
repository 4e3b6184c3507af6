#pragma once

// The string catalogue by name, for a header that holds or passes one without including its
// definition (the way <iosfwd> names the streams).
namespace tallowmere::L10n {
class Strings;
}  // namespace tallowmere::L10n

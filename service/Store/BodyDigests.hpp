#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace tallowmere::service::stateRows {

// The SHA-256 of the bytes, through an implementation fetched once (EVP_sha256() looks its
// implementation up again for every digest). `stateRows::digestOf` names a body by it; a row's
// text is marked by it.
std::array<std::uint8_t, 32> sha256Of(std::string_view bytes);

// Every run of exactly 64 lower-case hex digits in the text into `named`: the bodies a row may
// name, whether it reads or not.
void namedDigests(const std::string& text, std::set<std::string>& named);

}  // namespace tallowmere::service::stateRows

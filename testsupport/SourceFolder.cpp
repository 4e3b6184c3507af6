#include "testsupport/SourceFolder.hpp"

namespace tallowmere::testsupport {

// The path is compiled into this one object only, so every other test object stays free of the
// checkout's location and the compiler cache can share it between checkouts.
std::filesystem::path sourceFolder() { return TALLOWMERE_SOURCE_DIR; }

}  // namespace tallowmere::testsupport

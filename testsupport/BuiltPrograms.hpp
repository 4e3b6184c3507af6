#pragma once

namespace tallowmere::testsupport {

// The file of a program this build made, by its target's name ("tallowmere", "tallowmere-service",
// "tallowmere-double"), for the tests that start the real program. Each executable that runs one
// defines this in a small object of its own (cmake/BuiltPrograms.cmake): the build folder's path is
// then in no other object, and the compiler cache shares those between checkouts. A name the
// executable was not built to run stops it with a message.
const char* builtProgram(const char* name);

}  // namespace tallowmere::testsupport

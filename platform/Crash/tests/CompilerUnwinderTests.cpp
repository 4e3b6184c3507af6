// The crash handler links libunwind, which defines the compiler's unwinding entry points as well.
// A program that took those from libunwind would throw every C++ exception, and unwind every
// allocation the address sanitizer records the slow way, through libunwind's steps, which block and
// unblock signals at each frame: a sanitized program spent ten seconds of its start there. The
// program's libraries name the compiler's own unwinder first, so that it is the one resolved.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unwind.h>

#include <string>

namespace {

std::string compilerUnwinderLibraryOf(void* function) {
  Dl_info found{};
  if (::dladdr(function, &found) == 0 || !found.dli_fname) return {};
  return found.dli_fname;
}

TEST(CompilerUnwinder, TheProgramThrowsAndBacktracesWithTheCompilersUnwinderNotLibunwinds) {
  struct Case {
    const char* name;
    void* function;
  } cases[] = {
      {"_Unwind_Backtrace", reinterpret_cast<void*>(&_Unwind_Backtrace)},
      {"_Unwind_Resume", reinterpret_cast<void*>(&_Unwind_Resume)},
      {"_Unwind_GetIP", reinterpret_cast<void*>(&_Unwind_GetIP)},
  };
  for (const auto& c : cases) {
    const std::string library = compilerUnwinderLibraryOf(c.function);
    // The address sanitizer's runtime may stand in front of the compiler's library.
    EXPECT_EQ(library.find("libunwind"), std::string::npos) << c.name << " comes from " << library;
    EXPECT_TRUE(library.find("libgcc_s") != std::string::npos || library.find("libasan") != std::string::npos)
        << c.name << " comes from " << library;
  }
}

}  // namespace

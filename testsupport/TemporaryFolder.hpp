#pragma once

#include <filesystem>
#include <string>

namespace tallowmere::testsupport {

// A fresh folder of one test's own under the temporary folder ($TMPDIR, else /tmp), readable by
// its owner only, removed with everything in it when this object goes: whether the test passed,
// failed an assertion or threw. Throws std::runtime_error when it cannot be made.
class TemporaryFolder {
 public:
  // The folder's name begins with `prefix` and a dash ("library-Xa81Qz").
  explicit TemporaryFolder(const std::string& prefix);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tallowmere::testsupport

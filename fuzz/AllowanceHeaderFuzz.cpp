// The allowance header over any value: what it reads is two numbers, neither negative, that read
// the same again when written back in the header's own form.
#include <map>
#include <string>

#include "core/Transcription/AllowanceHeader.hpp"
#include "fuzz/FuzzTarget.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tallowmere::AllowanceHeader;
  using tallowmere::fuzz::require;
  const std::string value(reinterpret_cast<const char*>(data), size);
  const auto read = AllowanceHeader::read({{AllowanceHeader::name, value}});
  if (!read) return 0;
  require(read->usedSeconds >= 0 && read->capSeconds >= 0, "no negative seconds");
  const std::string written = std::to_string(read->usedSeconds) + "/" + std::to_string(read->capSeconds);
  require(AllowanceHeader::read({{AllowanceHeader::name, written}}) == read, "the header round-trips");
  return 0;
}

#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "core/Settings/KeyValueStore.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::platform {

// The person's settings as one JSON file, by default $XDG_CONFIG_HOME/tallowmere/settings.json.
// The values are held in memory, so reads never touch the disk; every change is written through
// at once, whole and atomically. Kinds stay apart in the file: Booleans and integers as JSON
// Booleans and numbers, texts as strings, bytes as {"data": Base64}. A number read from the file
// counts as a Boolean only when it is 0 or 1 and as an integer only when it is whole and fits.
//
// A file that cannot be read as such a document is moved aside to "settings.json.unreadable"
// (replacing an earlier one) and the store starts empty, so that nothing the person had is
// destroyed by the next write. A file that is there but cannot be read at all, or cannot be moved
// aside, is never written over: changes then last for this run only.
class JSONFileStore final : public KeyValueStore {
 public:
  explicit JSONFileStore(std::filesystem::path file);

  // $XDG_CONFIG_HOME/tallowmere/settings.json, or ~/.config/tallowmere/settings.json.
  static std::optional<std::filesystem::path> defaultFile();

  std::optional<bool> boolean(std::string_view key) const override;
  std::optional<std::int64_t> integer(std::string_view key) const override;
  std::optional<std::string> string(std::string_view key) const override;
  std::optional<base::Bytes> data(std::string_view key) const override;

  void setBoolean(bool value, std::string_view key) override;
  void setInteger(std::int64_t value, std::string_view key) override;
  void setString(std::string_view value, std::string_view key) override;
  void setData(base::ByteView value, std::string_view key) override;
  void remove(std::string_view key) override;

  // Whether the file was found unreadable when the store opened (and was moved aside).
  bool startedAfresh() const { return startedAfresh_; }
  // Whether the last write reached the disk; a failed write keeps the value for this run.
  bool lastWriteSucceeded() const;

 private:
  std::optional<marlowgate::JSONValue> value(std::string_view key) const;
  void put(std::string_view key, std::optional<marlowgate::JSONValue> value);
  void load();

  std::filesystem::path file_;
  mutable std::mutex lock_;
  marlowgate::JSONObject values_;
  bool startedAfresh_ = false;
  bool lastWriteSucceeded_ = true;
  // The file is there but was neither read nor moved aside: values last for this run only.
  bool leaveFileAlone_ = false;
};

}  // namespace tallowmere::platform

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Service/ShareKind.hpp"
#include "packages/formats/CodingDeclarations.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The table of contents of one share copy, sealed as its part "manifest": which share, link or
// every meeting, who sent it, which of the sender's records it copies, whether it asks for every
// meeting, when it was made, and every other part with its kind, sealed size and the document
// kind and version inside. A recipient opens it first and judges every other part by it.
// A versioned document ("share-manifest", version 1); ids written in capitals, read in any case.
struct ShareManifest {
  using ShareKind = tallowmere::ShareKind;

  struct Sender {
    base::UUID accountID;
    std::string publicKey;  // the 65-byte sharing public key as base64url without "="
    std::string name;
    bool operator==(const Sender&) const = default;
  };

  struct Part {
    enum class Kind { details, transcript, image };
    std::string name;  // "details", "transcript" or "image/<lower id>": bound into the seal
    Kind kind = Kind::details;
    std::int64_t size = 0;  // the sealed part's exact byte count
    std::string formatKind;
    std::int64_t formatVersion = 0;
    bool operator==(const Part&) const = default;
  };

  base::UUID shareID;
  ShareKind shareKind = ShareKind::link;
  Sender sender;
  base::UUID record;
  bool asksOngoing = false;
  marlowgate::Timestamp createdAt;
  std::vector<Part> parts;

  static const marlowgate::FileKind<ShareManifest>& kind();
  static std::vector<std::string> fieldPaths();

  bool operator==(const ShareManifest&) const = default;
};

void decode(marlowgate::ObjectReader& in, ShareManifest& manifest);
void encode(marlowgate::ObjectWriter& out, const ShareManifest& manifest);
void decode(marlowgate::ObjectReader& in, ShareManifest::Sender& sender);
void encode(marlowgate::ObjectWriter& out, const ShareManifest::Sender& sender);
void decode(marlowgate::ObjectReader& in, ShareManifest::Part& part);
void encode(marlowgate::ObjectWriter& out, const ShareManifest::Part& part);

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ShareManifest::Part::Kind> {
  using E = tallowmere::ShareManifest::Part::Kind;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
      {E::details, "details"},
      {E::transcript, "transcript"},
      {E::image, "image"},
  }};
};

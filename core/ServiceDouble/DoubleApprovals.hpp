#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "core/ServiceDouble/DoublePart.hpp"

namespace tallowmere {

// Device approval as tests drive and inspect it: the scripted approving device, the not-me
// notices, the bytes each approval keeps and the hand-overs made.
class DoubleApprovals final : public DoublePart {
 public:
  using DoublePart::DoublePart;

  // The scripted approving device: installed, replaced or removed (none) under the lock. Once
  // installed it answers every request at once (see ScriptedApprover.hpp).
  void setScriptedApprover(std::shared_ptr<ScriptedApprover> script);
  std::shared_ptr<ScriptedApprover> scriptedApprover() const;
  // Gives the scripted device a session on the address's account, so that it is one of the
  // account's signed-in computers. Nothing for an address without an account or without a script.
  void signInScriptedApprover(const std::string& email);
  // Approval and hand-over inspection. Every not-me notice recorded, oldest first; per approval
  // the bytes it keeps (token digest, A, public key, offer, M1, grant, whichever are there); the
  // hand-overs made, by code.
  std::vector<DoubleNotice> noticesSent() const;
  std::vector<base::Bytes> approvalBytes() const;
  std::map<std::string, DoubleHandover> handovers() const;
};

}  // namespace tallowmere

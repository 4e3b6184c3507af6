#pragma once

namespace tallowmere {

// Why a recording stopped before the person finished it.
enum class RecordingStopReason { diskFull, writeFailed };

}  // namespace tallowmere

#pragma once

namespace tallowmere {

// How an image came to a record.
enum class ImageAdding { dropped, pasted };

}  // namespace tallowmere

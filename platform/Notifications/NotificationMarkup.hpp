#pragma once

#include <string>
#include <string_view>

namespace tallowmere::platform {

// Notification servers read a body as a small subset of HTML ("body-markup"), so a record's name
// such as "Q3 <draft> & notes" must be escaped before it is put into one; otherwise it could hide
// text, add links or images, or make the server drop the notification. Control characters other
// than the line feed are left out, and invalid UTF-8 is replaced, so the server never refuses the
// text.
std::string notificationMarkupEscaped(std::string_view text);

}  // namespace tallowmere::platform

/*
 * Checks the escaping of notification bodies with a table of inputs and exact results, covering
 * markup, existing entities, other scripts, control characters and broken UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/Notifications/NotificationMarkup.hpp"

namespace {

using tallowmere::platform::notificationMarkupEscaped;

TEST(NotificationMarkup, RecordNamesCannotBecomeMarkup) {
  struct Case {
    std::string_view name;
    std::string_view body;
  };
  // In the control character case the literal is split after `\x7F`, since the `e` of "end" would
  // otherwise be read as another hex digit. In the last case C3 is followed by a space and gives
  // one replacement, while ED A0 80 encodes a surrogate and gives one for each of its three bytes.
  for (const auto& c : {
           Case{"Weekly sync", "Weekly sync"},
           Case{"Q3 <draft> & notes", "Q3 &lt;draft&gt; &amp; notes"},
           Case{"<a href=\"https://x.example\">click</a>",
                "&lt;a href=&quot;https://x.example&quot;&gt;click&lt;/a&gt;"},
           Case{"<img src='file:///etc/passwd'/>", "&lt;img src=&apos;file:///etc/passwd&apos;/&gt;"},
           Case{"&amp; already", "&amp;amp; already"},
           Case{"Café – Zürich 会议", "Café – Zürich 会议"},
           Case{"line\none", "line\none"},
           Case{std::string_view("tab\tbell\a\x7F"
                                 "end"),
                "tabbellend"},
           Case{std::string_view("bad \xC3 byte \xED\xA0\x80 x", 16),
                "bad \xEF\xBF\xBD byte \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD x"},
       })
    EXPECT_EQ(notificationMarkupEscaped(c.name), c.body) << c.name;
}

}  // namespace

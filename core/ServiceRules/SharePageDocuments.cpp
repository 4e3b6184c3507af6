/*
 * Holds the share page, the not-a-link page and their common style sheet as constant text, which
 * serveSharePage hands out whole. The markup, the style sheet and the page's script are tied
 * together by element ids, so an id has to change in all of them at once.
 */
#include "core/ServiceRules/SharePageDocuments.hpp"

namespace tallowmere::SharePage {

// The script looks up title, from, status, images, transcript, keep and keep-link by id. The
// hidden sections stay so until it has something to show in them. Script and style are linked, not
// inline, because the policy sent with the page allows them only from its own origin.
const std::string_view page = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="referrer" content="no-referrer">
<title>Shared recording</title>
<link rel="stylesheet" href="/s/page.css">
<script src="/s/page.js" defer></script>
</head>
<body>
<main>
<h1 id="title">Shared recording</h1>
<p id="from" hidden></p>
<p id="status" role="status">Opening the recording in this browser…</p>
<noscript><p>This page opens the shared recording in your browser, with the key in its link, and needs JavaScript for it.</p></noscript>
<section id="images" hidden></section>
<section id="transcript" hidden></section>
<section id="keep" hidden>
<p>With Tallowmere on this computer, signed in to an account on this service, you can keep this recording in your library. The key goes from this page to the program only.</p>
<p><a id="keep-link" class="button" href="#">Receive into Tallowmere</a></p>
</section>
<p class="note">The recording is unsealed in this browser with the key at the end of its link. The key is never sent to the service.</p>
</main>
</body>
</html>
)HTML";

const std::string_view notALink = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="referrer" content="no-referrer">
<title>Not a share link</title>
<link rel="stylesheet" href="/s/page.css">
</head>
<body>
<main>
<h1>Not a share link</h1>
<p id="status" role="status">This address is not the link of a shared recording. Open the whole link, as it was sent to you.</p>
</main>
</body>
</html>
)HTML";

// No rule sets display on an element that starts hidden: such a rule would override the browser's
// own rule for the hidden attribute and show the element early.
const std::string_view style =
    R"CSS(:root { color-scheme: light dark; font-family: system-ui, sans-serif; line-height: 1.5; }
main { max-width: 44rem; margin: 2rem auto; padding: 0 1rem; }
h1 { font-size: 1.6rem; margin-bottom: 0.25rem; }
#from { color: GrayText; margin-top: 0; }
#images img { max-width: 100%; margin: 0.5rem 0; display: block; }
#transcript p { margin: 0.4rem 0; }
.note { color: GrayText; font-size: 0.85rem; margin-top: 2rem; }
#keep { margin-top: 1.5rem; }
.button { display: inline-block; padding: 0.4rem 1rem; border: 1px solid currentColor; border-radius: 0.4rem;
  text-decoration: none; font-weight: 600; }
)CSS";

}  // namespace tallowmere::SharePage

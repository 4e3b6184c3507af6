#include "core/ServiceRules/WebPageDocuments.hpp"

namespace tallowmere::WebPage {

const std::string_view page = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="referrer" content="no-referrer">
<title>Tallowmere</title>
<link rel="stylesheet" href="/web/page.css">
<script src="/web/page.js" defer></script>
</head>
<body>
<main>
<h1 id="title">Your records</h1>
<p id="status" role="status">Opening your records in this browser…</p>
<noscript><p>This page opens your records in your browser, with the key at the end of its address, and needs JavaScript for it.</p></noscript>
<section id="records" hidden></section>
<p class="note">Your records are unsealed in this browser with the key that came in this page's address, which the page then took out of it. The key is never sent to the service, and the page can only read.</p>
</main>
</body>
</html>
)HTML";

const std::string_view notAHandover = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="referrer" content="no-referrer">
<title>Not a Tallowmere page</title>
<link rel="stylesheet" href="/web/page.css">
</head>
<body>
<main>
<h1>Not a Tallowmere page</h1>
<p id="status" role="status">This address does not open your records. In Tallowmere, choose View on the Web.</p>
</main>
</body>
</html>
)HTML";

const std::string_view style =
    R"CSS(:root { color-scheme: light dark; font-family: system-ui, sans-serif; line-height: 1.5; }
main { max-width: 44rem; margin: 2rem auto; padding: 0 1rem; }
h1 { font-size: 1.6rem; margin-bottom: 0.25rem; }
h2 { font-size: 1.2rem; margin: 1.5rem 0 0.25rem; }
.transcript p { margin: 0.4rem 0; }
.note { color: GrayText; font-size: 0.85rem; margin-top: 2rem; }
)CSS";

}  // namespace tallowmere::WebPage

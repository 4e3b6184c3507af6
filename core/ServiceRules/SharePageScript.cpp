/*
 * Builds the script served as "/s/page.js" by joining two literals around voiceNamesScript. In the
 * browser, open runs once the document is parsed: it takes the id and key from the address, asks
 * for the share, and turns a 404, a 409 or a state other than waiting into one of the fixed
 * messages. For a waiting share it fetches and unseals the manifest and details first, then the
 * transcript and image parts in the manifest's order. Failures from the key import onward end in
 * the one unreadable message.
 */
#include "core/ServiceRules/SharePageDocuments.hpp"

#include <string>

#include "core/ServiceRules/VoiceNamesScript.hpp"

namespace tallowmere::SharePage {

// The page's own script. It reads the share id from the address's path and the key from its
// fragment, and sends neither the key nor anything made from it: the only requests are the share's
// opening by its id and the part addresses that answer names, on this page's own service. Every
// text read from the share is set as plain text (textContent), never as markup. Once the share is
// shown, its button hands the id and key to the program on this computer ("tallowmere:/s/<id>#<key>",
// the scheme the program's desktop entry handles), which claims it into the person's account.
namespace {

// The id is lower-cased because it is part of the authenticated data, which must match byte for
// byte; a part served under another name or share fails to decrypt. In keyOf, 43 characters carry
// 258 bits for a 256-bit key, so encoding again and comparing rejects texts whose two spare bits
// are not zero. The 32-byte minimum in unseal is 4 of magic, 12 of nonce and 16 of tag, so empty
// content still passes. The spliced text lands inside the enclosing function, where showTranscript
// needs speakerNamer in scope. The keep link is filled in only after every listed part has opened.
const std::string scriptText = R"JS('use strict';
(() => {
  const prefix = 'tallowmere/share/v1|';
  const copyLimit = 256 * 1024 * 1024;
  const words = {
    noKey: 'This link is missing its key. Open the whole link, as it was sent to you.',
    notFound: 'There is no shared recording at this link.',
    notReady: 'This recording is still on its way. Try the link again in a moment.',
    claimed: 'This recording has already been received into an account.',
    withdrawn: 'The person who shared this recording has withdrawn it.',
    unreadable: 'This recording cannot be opened with the key of this link.',
    unreachable: 'The service cannot be reached just now. Try again later.',
  };
  const byID = (id) => document.getElementById(id);
  const say = (word) => { byID('status').textContent = words[word]; byID('status').hidden = false; };

  // The share id from "/s/<id>" or "/s/<id>/", in lower case.
  const shareIDOf = (path) => {
    const found = /^\/s\/([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})\/?$/.exec(path);
    return found ? found[1].toLowerCase() : null;
  };
  const base64urlOf = (bytes) => {
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  };
  // The 32 key bytes from the fragment's 43 characters; only the one text each key has.
  const keyOf = (fragment) => {
    const text = fragment.startsWith('#') ? fragment.slice(1) : fragment;
    if (!/^[A-Za-z0-9_-]{43}$/.test(text)) return null;
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '=');
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    return bytes.length === 32 && base64urlOf(bytes) === text ? bytes : null;
  };

  // A sealed part: "TMS1", a 12-byte nonce, the ciphertext and its 16-byte tag, bound to the
  // share and the part's name.
  const unseal = async (key, shareID, name, sealed) => {
    const magic = [0x54, 0x4d, 0x53, 0x31];
    if (sealed.length < 32 || magic.some((byte, i) => sealed[i] !== byte)) throw new Error('unreadable');
    const opened = await crypto.subtle.decrypt(
      {name: 'AES-GCM', iv: sealed.slice(4, 16), additionalData: new TextEncoder().encode(prefix + shareID + '|' + name),
       tagLength: 128},
      key, sealed.slice(16));
    return new Uint8Array(opened);
  };
  const ownAddress = (url) => {
    const address = new URL(url, location.href);
    return address.origin === location.origin ? address.href : null;
  };
  const fetchPart = async (part) => {
    const address = ownAddress(part.url);
    if (!address || !Number.isSafeInteger(part.size) || part.size < 0 || part.size > copyLimit) throw new Error('unreadable');
    const answer = await fetch(address, {credentials: 'omit', cache: 'no-store', referrerPolicy: 'no-referrer'});
    if (!answer.ok) throw new Error('unreadable');
    const bytes = new Uint8Array(await answer.arrayBuffer());
    if (bytes.length !== part.size) throw new Error('unreadable');
    return bytes;
  };
  const jsonOf = (bytes) => JSON.parse(new TextDecoder('utf-8', {fatal: true}).decode(bytes));

)JS" + std::string(voiceNamesScript) +
                               R"JS(  const showTranscript = (transcript, senderName) => {
    const nameOf = speakerNamer(transcript, senderName);
    const list = byID('transcript');
    for (const turn of transcript.turns || []) {
      if (typeof turn.text !== 'string') continue;
      const line = document.createElement('p');
      const speaker = document.createElement('strong');
      speaker.textContent = nameOf(turn.voiceID) + ': ';
      line.append(speaker, document.createTextNode(turn.text));
      list.append(line);
    }
    list.hidden = list.childElementCount === 0;
  };
  const showImage = (bytes) => {
    const image = document.createElement('img');
    image.alt = '';
    image.src = URL.createObjectURL(new Blob([bytes]));
    byID('images').append(image);
    byID('images').hidden = false;
  };

  const open = async () => {
    const shareID = shareIDOf(location.pathname);
    const keyBytes = keyOf(location.hash);
    if (!shareID) return say('notFound');
    if (!keyBytes) return say('noKey');
    let answer;
    try {
      answer = await fetch('/v1/shares/' + shareID, {credentials: 'omit', cache: 'no-store', referrerPolicy: 'no-referrer'});
    } catch (e) {
      return say('unreachable');
    }
    if (answer.status === 404) return say('notFound');
    if (answer.status === 409) return say('notReady');
    if (!answer.ok) return say('unreachable');
    let opened;
    try {
      opened = await answer.json();
    } catch (e) {
      return say('unreachable');
    }
    if (opened.state === 'claimed') return say('claimed');
    if (opened.state === 'withdrawn') return say('withdrawn');
    if (opened.state !== 'waiting' || !Array.isArray(opened.parts)) return say('unreachable');
    try {
      const key = await crypto.subtle.importKey('raw', keyBytes, 'AES-GCM', false, ['decrypt']);
      const parts = new Map(opened.parts.map((part) => [part.name, part]));
      const partNamed = async (name) => {
        const part = parts.get(name);
        if (!part) throw new Error('unreadable');
        return unseal(key, shareID, name, await fetchPart(part));
      };
      const manifest = jsonOf(await partNamed('manifest'));
      const details = jsonOf(await partNamed('details'));
      byID('title').textContent = typeof details.title === 'string' && details.title ? details.title : 'Shared recording';
      document.title = byID('title').textContent;
      const sender = manifest.sender && typeof manifest.sender.name === 'string' ? manifest.sender.name : '';
      if (sender) {
        byID('from').textContent = 'Shared by ' + sender;
        byID('from').hidden = false;
      }
      for (const part of manifest.parts || [])
        if (part.kind === 'transcript') showTranscript(jsonOf(await partNamed(part.name)), sender.trim());
        else if (part.kind === 'image') showImage(await partNamed(part.name));
      byID('status').hidden = true;
      byID('keep-link').href = 'tallowmere:/s/' + shareID + '#' + base64urlOf(keyBytes);
      byID('keep').hidden = false;
    } catch (e) {
      say('unreadable');
    }
  };
  document.addEventListener('DOMContentLoaded', open);
})();
)JS";

}  // namespace

// A view into scriptText, not a copy, so the string has to live as long as the program and stay
// unchanged. It also has to be defined above this line: within one source file such objects are
// initialised in order of definition, and a view taken earlier would come from a string not yet
// constructed. Code that runs during the static initialisation of another source file cannot count
// on this view being set.
const std::string_view script = scriptText;

}  // namespace tallowmere::SharePage

#include "core/ServiceRules/WebPageDocuments.hpp"

#include <string>

#include "core/ServiceRules/VoiceNamesScript.hpp"

namespace tallowmere::WebPage {

// The page's own script. It reads the hand-over's code and one-time key from the fragment and
// drops the fragment from the address at once; it sends the code alone, to redeem it, and never
// the key or anything made from it. The account key it opens, and the records it opens with that
// key, stay in this page. Every text read from a record is set as plain text (textContent), never
// as markup; only addresses of this page's own service are asked.
namespace {

const std::string scriptText = R"JS('use strict';
(() => {
  const handoverPrefix = 'tallowmere/handover/v1|';
  const documentLimit = 16 * 1024 * 1024;
  const words = {
    noKey: 'This address is missing its key. In Tallowmere, choose View on the Web again.',
    spent: 'This address has been used already or has run out. In Tallowmere, choose View on the Web again.',
    tooMany: 'Too many tries from this computer. Try again later.',
    unreadable: 'Your records cannot be opened with the key of this address.',
    expired: 'This reading has run out. In Tallowmere, choose View on the Web again.',
    none: 'There are no synced records in this account yet.',
    gone: 'This record is not on the service.',
    unreachable: 'The service cannot be reached just now. Try again later.',
  };
  const byID = (id) => document.getElementById(id);
  const say = (word) => {
    byID('status').textContent = words[word];
    byID('status').hidden = false;
    byID('status').dataset.word = word;
  };

  const bytesOf = (text) => {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) return null;
    const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((text.length + 3) % 4);
    try {
      return Uint8Array.from(atob(padded), (c) => c.charCodeAt(0));
    } catch (e) {
      return null;
    }
  };
  // "<code>.<key>": the code as the service made it, the key's 32 bytes in 43 characters.
  const handoverOf = (fragment) => {
    const text = fragment.startsWith('#') ? fragment.slice(1) : fragment;
    const dot = text.lastIndexOf('.');
    if (dot < 1) return null;
    const code = text.slice(0, dot);
    const key = text.slice(dot + 1);
    if (!/^[A-Za-z0-9._~-]+$/.test(code) || key.length !== 43) return null;
    const keyBytes = bytesOf(key);
    return keyBytes && keyBytes.length === 32 ? {code, keyBytes} : null;
  };
  const ownAddress = (url) => {
    const address = new URL(url, location.href);
    return address.origin === location.origin ? address.href : null;
  };
  const asked = {credentials: 'omit', cache: 'no-store', referrerPolicy: 'no-referrer'};
  const text = new TextEncoder();
  const jsonOf = (bytes) => JSON.parse(new TextDecoder('utf-8', {fatal: true}).decode(bytes));

  // A synced document: "TMO1", the object key's nonce, the object key wrapped under the account
  // key with its tag, the body's nonce, the body and its tag; both boxes bound to the object.
  const openDocument = async (accountKey, accountID, row, sealed) => {
    const magic = [0x54, 0x4d, 0x4f, 0x31];
    if (sealed.length < 92 || magic.some((byte, i) => sealed[i] !== byte)) throw new Error('unreadable');
    const binding = text.encode(['v1', accountID, String(row.recordId).toLowerCase(), row.kind,
      String(row.objectId).toLowerCase(), row.formatKind, String(row.formatVersion), row.updatedAt].join('|'));
    const objectKeyBytes = await crypto.subtle.decrypt(
      {name: 'AES-GCM', iv: sealed.slice(4, 16), additionalData: binding, tagLength: 128}, accountKey, sealed.slice(16, 64));
    const objectKey = await crypto.subtle.importKey('raw', objectKeyBytes, 'AES-GCM', false, ['decrypt']);
    const body = await crypto.subtle.decrypt(
      {name: 'AES-GCM', iv: sealed.slice(64, 76), additionalData: binding, tagLength: 128}, objectKey, sealed.slice(76));
    return jsonOf(new Uint8Array(body));
  };
  const fetchDocument = async (row) => {
    const address = typeof row.downloadUrl === 'string' ? ownAddress(row.downloadUrl) : null;
    if (!address || !Number.isSafeInteger(row.size) || row.size < 0 || row.size > documentLimit) throw new Error('unreadable');
    const answer = await fetch(address, asked);
    if (!answer.ok) throw new Error('unreadable');
    return new Uint8Array(await answer.arrayBuffer());
  };

)JS" + std::string(voiceNamesScript) +
                               R"JS(  const showRecord = (details, transcript) => {
    const record = document.createElement('article');
    record.className = 'record';
    const title = document.createElement('h2');
    title.textContent = details && typeof details.title === 'string' && details.title ? details.title : 'Untitled record';
    record.append(title);
    const lines = document.createElement('section');
    lines.className = 'transcript';
    const nameOf = transcript ? speakerNamer(transcript) : () => 'Speaker';
    for (const turn of (transcript && transcript.turns) || []) {
      if (typeof turn.text !== 'string') continue;
      const line = document.createElement('p');
      const speaker = document.createElement('strong');
      speaker.textContent = nameOf(turn.voiceID) + ': ';
      line.append(speaker, document.createTextNode(turn.text));
      lines.append(line);
    }
    if (lines.childElementCount > 0) record.append(lines);
    byID('records').append(record);
    return title.textContent;
  };

  const redeem = async (code) => {
    const answer = await fetch('/v1/web/redeem', {...asked, method: 'POST',
      headers: {'Content-Type': 'application/json'}, body: JSON.stringify({code})});
    if (answer.status === 404) throw new Error('spent');
    if (answer.status === 429) throw new Error('tooMany');
    if (!answer.ok) throw new Error('unreachable');
    return answer.json();
  };
  const openAccountKey = async (keyBytes, redeemed) => {
    const accountID = String(redeemed.accountId).toLowerCase();
    const sealed = bytesOf(String(redeemed.sealedAccountKey));
    const nonce = bytesOf(String(redeemed.nonce));
    if (!sealed || sealed.length !== 48 || !nonce || nonce.length !== 12) throw new Error('unreadable');
    const handoverKey = await crypto.subtle.importKey('raw', keyBytes, 'AES-GCM', false, ['decrypt']);
    let opened;
    try {
      opened = await crypto.subtle.decrypt(
        {name: 'AES-GCM', iv: nonce, additionalData: text.encode(handoverPrefix + accountID), tagLength: 128},
        handoverKey, sealed);
    } catch (e) {
      throw new Error('unreadable');
    }
    return {accountID, key: await crypto.subtle.importKey('raw', opened, 'AES-GCM', false, ['decrypt'])};
  };
  const listObjects = async (token) => {
    const answer = await fetch('/v1/web/objects', {...asked, headers: {'Authorization': 'Bearer ' + token}});
    if (answer.status === 401) throw new Error('expired');
    if (!answer.ok) throw new Error('unreachable');
    const listed = await answer.json();
    if (!Array.isArray(listed.objects)) throw new Error('unreachable');
    return listed.objects;
  };

  const open = async () => {
    const handover = handoverOf(location.hash);
    // The key leaves the address bar and the history at once.
    history.replaceState(null, '', location.pathname);
    if (!handover) return say('noKey');
    try {
      const redeemed = await redeem(handover.code);
      const account = await openAccountKey(handover.keyBytes, redeemed);
      const rows = await listObjects(String(redeemed.token));
      const records = new Map();
      for (const row of rows) {
        if (row.kind !== 'details' && row.kind !== 'transcript') continue;
        const id = idKey(row.recordId);
        if (!records.has(id)) records.set(id, {});
        records.get(id)[row.kind] = row;
      }
      let shown = 0;
      let lastTitle = '';
      for (const record of records.values()) {
        if (!record.details) continue;
        const details = await openDocument(account.key, account.accountID, record.details, await fetchDocument(record.details));
        const transcript = record.transcript
          ? await openDocument(account.key, account.accountID, record.transcript, await fetchDocument(record.transcript))
          : null;
        lastTitle = showRecord(details, transcript);
        ++shown;
      }
      if (shown === 0) return say(redeemed.recordId ? 'gone' : 'none');
      if (redeemed.recordId) byID('title').textContent = lastTitle;
      document.title = byID('title').textContent;
      byID('records').hidden = false;
      byID('status').hidden = true;
      byID('status').dataset.word = 'shown';
    } catch (e) {
      say(words[e.message] ? e.message : 'unreadable');
    }
  };
  document.addEventListener('DOMContentLoaded', open);
})();
)JS";

}  // namespace

const std::string_view script = scriptText;

}  // namespace tallowmere::WebPage

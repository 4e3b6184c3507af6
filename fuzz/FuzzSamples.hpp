/*
 * Builds sample rows, documents, keys and a sealed object from constants alone, with no clock or
 * random source, so a seed written in one run still matches what a target builds in another.
 * Identifiers come from one numbered helper, and times from one fixed moment or literal texts.
 * Larger samples are put together from smaller ones: the tombstone edits a copy of the live row,
 * and the sealed object joins the binding, the account key and fixed nonces.
 */
#pragma once

// Values the seeds are written from and the fixed keys the targets seal and sign with: the
// documents and answers of a small account, each as the program's own types hold them.

#include <chrono>
#include <cstdio>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/ObjectCipher.hpp"
#include "core/Diagnostics/CrashReport.hpp"
#include "core/Reports/ReportDraft.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareManifest.hpp"
#include "packages/config/Ed25519.hpp"
#include "packages/events/QueuedEvent.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere::fuzz::samples {

inline base::UUID id(int n) {
  char text[40];
  // Zero padding to twelve digits fills the last group: 21 gives
  // 6b29fc40-ca47-4067-b31d-000000000021, which is 36 characters and a terminator in a buffer of
  // 40. A negative number would put a minus sign there, and the dereference below counts on a text
  // that parses.
  std::snprintf(text, sizeof text, "6b29fc40-ca47-4067-b31d-%012d", n);
  return *base::UUID::fromText(text);
}

inline std::chrono::system_clock::time_point moment() {
  // This is 2026-03-01T09:30:00.250Z, the instant liveRow() spells out as createdAt; stamp() holds
  // the same millisecond count.
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(1'772'357'400'250));
}

inline marlowgate::Timestamp stamp() { return {1'772'357'400'250, 3600}; }

inline ServiceSession session() { return {"access", moment(), "refresh", id(20)}; }

inline SyncObjectRow liveRow() {
  SyncObjectRow row;
  row.objectID = id(21);
  row.recordID = id(22);
  row.createdAt = "2026-03-01T09:30:00.250Z";
  row.updatedAt = "2026-03-01T09:31:00.000Z";
  row.deviceID = id(23);
  row.formatKind = "recording-details";
  row.formatVersion = 9;
  row.size = 4096;
  row.revision = 7;
  row.downloadURL = "https://storage.example/objects/21";
  return row;
}

// A record's deletion that a partner sealed over time.
inline SyncObjectRow tombstoneRow() {
  auto row = liveRow();
  row.objectID = id(24);
  row.deletedAt = "2026-03-02T10:00:00.000Z";
  // The copy brings the live row's format and download address along, so they are cleared here;
  // size and revision stay as copied.
  row.formatKind.reset();
  row.formatVersion.reset();
  row.downloadURL.reset();
  row.deletionSeal = base::Bytes(32, 0x5a);
  row.deletionSealedAt = "2026-03-02T09:59:59.500Z";
  row.deletionKind = "agreement";
  row.deletionAgreementID = id(25);
  row.deletionBy = id(26);
  return row;
}

// The account key, and the row of record `record`'s details, that objects are sealed under.
inline AccountKey accountKey() { return *AccountKey::fromBytes(base::Bytes(32, 0x44)); }

// The record number sets the second field only, so bindings for 81 and 83 differ in nothing else
// and the change feed target's refusal under 83 rests on the record alone.
inline ObjectBinding objectBinding(int record) {
  return {id(80), id(record), "details", id(82), "recording-details", 9, "2026-03-01T09:31:00.000Z"};
}

inline std::optional<base::Bytes> sealedObject(base::ByteView plaintext, int record) {
  // The change feed target compares whatever opens with the seal of receiptText() under record 81.
  // If that text changed, a seed sealed from the old one would still open but no longer equal the
  // sample, and the target would abort.
  auto sealed = ObjectCipher::seal(plaintext, objectBinding(record), accountKey(),
                                   *SymmetricKey::fromBytes(base::Bytes(32, 0x55)), AESGCM::Nonce{3}, AESGCM::Nonce{4});
  // The reason for a failure is dropped here; the caller sees only an empty optional.
  if (!sealed) return std::nullopt;
  return std::move(*sealed);
}

inline ShareKey shareKey() { return *ShareKey::fromBytes(base::Bytes(32, 0x33)); }

inline ShareManifest manifest() {
  ShareManifest manifest;
  manifest.shareID = id(30);
  manifest.sender = {id(31), std::string(87, 'B'), "Ann"};
  manifest.record = id(32);
  manifest.createdAt = stamp();
  manifest.parts = {{"details", ShareManifest::Part::Kind::details, 900, "recording-details", 9},
                    {"transcript", ShareManifest::Part::Kind::transcript, 4000, "transcript", 3},
                    {"image/" + id(33).text(), ShareManifest::Part::Kind::image, 20000, "", 0}};
  return manifest;
}

inline PartnersFile partners() {
  PartnersFile::Partner partner;
  partner.accountID = id(40);
  partner.publicKey = std::string(87, 'B');
  partner.name = "Ann";
  partner.personIDs = {id(41)};
  partner.pinnedAt = stamp();
  partner.viaShareID = id(42);
  return PartnersFile({partner});
}

inline std::string receiptText() {
  // Joined by hand without escaping, so a name holding a quote or a backslash would break the
  // JSON.
  return "{\"accountID\":\"" + id(43).text() + "\",\"name\":\"Ann\",\"publicKey\":\"" + std::string(87, 'B') + "\"}";
}

// The key the update feed is signed with in the targets: any feed they read is one they signed.
inline base::Bytes feedPrivateKey() { return base::Bytes(32, 7); }
// Derived from the private key, so the pair cannot drift apart when that key is changed.
inline base::Bytes feedPublicKey() { return *marlowgate::ed25519::publicKeyOf(feedPrivateKey()); }

inline std::string feedText() {
  const std::string archive = R"({"x86_64": {"url": "https://example.org/a.tar.xz", "length": 10, "sha256": ")" +
                              std::string(64, 'a') + R"("}})";
  // The notes contain a parenthesis followed by a quote, which would end a plain raw string early,
  // hence the x delimiter. The first date falls on the next day in UTC, 2026-03-05T01:30; the
  // second item has a date without a time, a signed build and a channel.
  return R"({"items": [{"build": "1234", "version": "1.5", "date": "2026-03-04T23:30:00.000-02:00",)"
         R"x( "notes": "*new* and **bold** [link](https://example.org)", "archives": )x" +
         archive + R"(}, {"build": "+1300", "version": "1.6", "channel": "beta", "date": "2026-03-05", "archives": )" +
         archive + "}]}";
}

inline CrashReport crashReport() {
  CrashReport report;
  report.reportID = id(50);
  report.installID = id(51);
  report.accountID = id(52);
  report.occurredAt = stamp();
  report.appVersion = "1.4.2";
  report.build = 1204;
  report.channel = "release";
  report.osVersion = "Debian GNU/Linux 12 (bookworm)";
  report.platform = "linux";
  // The same number as the 0xb in the termination reason below.
  report.signal = 11;
  report.terminationReason = "Namespace SIGNAL, Code 0xb";
  CrashReport::Frame top{"tallowmere", "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9", 4096, 94000000, 3, {}};
  top.subFrames = {{"libc.so.6", "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9", 12, std::nullopt, 1, {}}};
  report.stacks = {{true, {top}}};
  return report;
}

inline ReportDraft reportDraft() {
  ReportDraft draft;
  draft.images = {
      {id(60), id(60).text() + ".png", "screen.png", ReportDraft::Image::Source::dropped, "image/png", 2048}};
  draft.recording = ReportDraft::Recording{12.5};
  draft.attachments = {{id(60).text(), ReportAttachmentKind::image, id(61), 2048, std::string(32, 'f'), true}};
  return draft;
}

inline marlowgate::QueuedEvent queuedEvent(int n) {
  marlowgate::QueuedEvent event;
  // Only this identifier varies with n. From 0 to 7 it stays clear of 98 and 99, used for the
  // account and the installation.
  event.eventID = id(90 + n);
  event.name = "recording.started";
  event.at = stamp();
  event.utcOffsetMinutes = 60;
  event.installID = id(99);
  event.accountID = id(98);
  event.platform = "linux";
  event.vocabularyVersion = 3;
  event.appVersion = "1.4.2";
  event.build = "1204";
  event.osVersion = "Debian GNU/Linux 12";
  event.machineClass = "laptop";
  event.locale = "en_GB";
  event.configVersion = "7";
  event.appID = "app.tallowmere";
  // One number, one boolean and one text, so each of these property kinds is written.
  event.properties = {{"sources", 2}, {"camera", false}, {"label", "weekly"}};
  return event;
}

}  // namespace tallowmere::fuzz::samples

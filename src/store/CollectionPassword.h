#pragma once
#include <QByteArray>
#include <QString>

namespace sc::password {

// The collection's own password as its Data row keeps it: nothing (empty or
// "@~@"), a salted digest this program writes, or a plain text left by older
// collections, which is still accepted.

// PBKDF2 with HMAC-SHA-256 (RFC 8018).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// Iterations of a digest written now; stored digests carry their own count.
// The prompt checks once typing pauses, so this stays well under a second.
inline constexpr int kIterations = 30000;
inline constexpr int kSaltLength = 16;
inline constexpr int kDigestLength = 32;

// True when the stored value protects the collection.
bool isSet(const QString& stored);
// True when the stored value is a digest of ours (well formed or not).
bool isDigest(const QString& stored);

// "pbkdf2-sha256$<iterations>$<salt>$<result>", salt and result in base64,
// with a fresh random salt.
QString makeDigest(const QString& password);
QString makeDigest(const QString& password, const QByteArray& salt, int iterations);

// Whether a typed password opens a collection with this stored value. A
// damaged digest matches nothing, nor does one outside the bounds we accept
// (iterations 1 to 4 x kIterations, salt 8 to 64 bytes, result 32 bytes),
// without costing a derivation; a plain value is compared exactly.
bool matches(const QString& typed, const QString& stored);

bool constantTimeEqual(const QByteArray& a, const QByteArray& b);

} // namespace sc::password

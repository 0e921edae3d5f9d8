/*
 * Makes the text stored for a collection's password and checks a typed one against it. Making
 * joins a prefix, an iteration count, a salt and a PBKDF2 result with dollar signs. Checking sorts
 * the stored value first: unset, digest or plain text. A digest is parsed and held to its bounds
 * before a key is derived with its own salt and count. No state is kept between calls.
 */
#include "store/CollectionPassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace sc::password {
namespace {

const QString kPrefix = QStringLiteral("pbkdf2-sha256");
const QString kNone = QStringLiteral("@~@");
// What a stored digest may hold. The prompt checks what is typed, so a
// file must not make one check cost more than a few of ours; anything out
// of bounds matches nothing and costs nothing.
constexpr int kMinIterations = 1;
// With kIterations at 30000 the ceiling is 120000: that count is still derived, 120001 is refused.
constexpr int kMaxIterations = 4 * kIterations;
constexpr int kMinSalt = 8;
constexpr int kMaxSalt = 64;

struct Parsed {
    int iterations = 0;
    QByteArray salt, result;
};

// Writes to out only after the last check, so a false return leaves it untouched.
bool parse(const QString& stored, Parsed* out)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kPrefix)
        return false;
    bool ok = false;
    const int n = parts[1].toInt(&ok);
    if (!ok || n < kMinIterations || n > kMaxIterations)
        return false;
    // Base64 of at most 64 bytes is short; longer text is not decoded at all.
    if (parts[2].size() > 4 * (kMaxSalt / 3 + 1) || parts[3].size() > 4 * (kDigestLength / 3 + 1))
        return false;
    // Without the abort option Qt skips stray characters, and a damaged field would decode to
    // other bytes instead of failing.
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto result = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The length test above lets 88 characters of salt through, which can decode to 66 bytes, so
    // the decoded size needs its own check.
    if (!salt || !result || salt.decoded.size() < kMinSalt || salt.decoded.size() > kMaxSalt ||
        result.decoded.size() != kDigestLength)
        return false;
    out->iterations = n;
    out->salt = salt.decoded;
    out->result = result.decoded;
    return true;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations,
                                              quint64(length));
}

bool isSet(const QString& stored) { return !stored.isEmpty() && stored != kNone; }

bool isDigest(const QString& stored) { return stored.startsWith(kPrefix + QLatin1Char('$')); }

QString makeDigest(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray result = pbkdf2Sha256(password.toUtf8(), salt, iterations, kDigestLength);
    return kPrefix + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(result.toBase64());
}

QString makeDigest(const QString& password)
{
    QByteArray salt(kSaltLength, '\0');
    // The generator fills whole 32-bit words, here four for 16 bytes, so kSaltLength has to stay a
    // multiple of four.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + salt.size()));
    return makeDigest(password, salt, kIterations);
}

bool matches(const QString& typed, const QString& stored)
{
    if (!isSet(stored))
        return true;
    if (isDigest(stored)) {
        Parsed p;
        // A damaged digest stops here and does not fall through to the plain comparison, where
        // typing its stored text would match.
        if (!parse(stored, &p))
            return false;
        return constantTimeEqual(pbkdf2Sha256(typed.toUtf8(), p.salt, p.iterations, kDigestLength), p.result);
    }
    return constantTimeEqual(typed.toUtf8(), stored.toUtf8());
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    // Runs over the longer input whatever the contents; only the length shows.
    const qsizetype n = qMax(a.size(), b.size());
    // Missing bytes read as zero below, so without this start value "a" would equal "a" followed
    // by a zero byte.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

} // namespace sc::password

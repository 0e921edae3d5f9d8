/*
 * Checks how collection passwords are derived, stored and compared. The derivation is pinned to
 * known results first; the later tests build on it, either through makeDigest or by putting a
 * stored string together by hand, and then ask matches for the verdict. A stored digest has four
 * parts joined by '$': scheme, iteration count, base64 salt and base64 result. The tests share no
 * state, so their order does not matter.
 */
#include "testutil.h"

#include "store/CollectionPassword.h"

namespace pw = sc::password;

TEST(CollectionPassword, Pbkdf2MatchesPublishedVectors)
{
    // The lengths matter as much as the counts: SHA-256 yields 32 bytes a block, so 64 needs two
    // blocks and 40 a second block that is cut short. Counts 1 and 2 with equal input show that
    // the rounds are chained.
    const struct {
        const char* password;
        const char* salt;
        int iterations;
        int length;
        const char* hex;
    } vectors[] = {
        // RFC 7914, section 11
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30b"
         "d509112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d0"
         "78478f62b397f33c8d"},
        // Widely published PBKDF2-HMAC-SHA256 vectors
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
    };
    // toHex() writes lower-case digits, so a vector added here must be in lower case too.
    for (const auto& v : vectors)
        EXPECT_EQ(pw::pbkdf2Sha256(v.password, v.salt, v.iterations, v.length).toHex(), QByteArray(v.hex))
            << v.password << " / " << v.iterations;
}

TEST(CollectionPassword, DigestsAreSaltedAndVerify)
{
    const QString a = pw::makeDigest("Kubrick 2001");
    const QString b = pw::makeDigest("Kubrick 2001");
    EXPECT_NE(a, b);   // a fresh salt each time
    // The size is asserted before any part is indexed, since a shorter list would be read out of
    // range.
    const QStringList parts = a.split('$');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_EQ(parts[1].toInt(), pw::kIterations);
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    EXPECT_FALSE(a.contains("Kubrick"));
    EXPECT_TRUE(pw::isSet(a));
    EXPECT_TRUE(pw::isDigest(a));

    // The near misses differ in one letter's case, in a trailing space and by being empty, so the
    // password is neither folded nor trimmed before it is compared.
    for (const QString& d : {a, b}) {
        EXPECT_TRUE(pw::matches("Kubrick 2001", d));
        EXPECT_FALSE(pw::matches("kubrick 2001", d));
        EXPECT_FALSE(pw::matches("Kubrick 2001 ", d));
        EXPECT_FALSE(pw::matches("", d));
    }
    // A known salt and count give the vector's result.
    const QString known = pw::makeDigest("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096);
    // The vector is 40 bytes long but a digest keeps 32. PBKDF2 blocks do not depend on the
    // requested length, so the expected value is the vector's first 64 hex digits.
    EXPECT_EQ(QByteArray::fromBase64(known.split('$')[3].toLatin1()).toHex(),
              "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1");
    EXPECT_TRUE(pw::matches("passwordPASSWORDpassword", known));
    // Non-ASCII passwords are taken as UTF-8.
    const QString umlaut = pw::makeDigest(QString::fromUtf8("Kr\xc3\xbcger"));
    EXPECT_TRUE(pw::matches(QString::fromUtf8("Kr\xc3\xbcger"), umlaut));
    EXPECT_FALSE(pw::matches("Kruger", umlaut));
}

TEST(CollectionPassword, StoredFormsOtherThanDigests)
{
    // Both spellings count as no password: the empty text and the mark that version 2 rows carry
    // in unused fields.
    for (const char* none : {"", "@~@"}) {
        EXPECT_FALSE(pw::isSet(none));
    }
    // Plain values of older collections: exact, letter case counting.
    EXPECT_TRUE(pw::isSet("Secret"));
    EXPECT_FALSE(pw::isDigest("Secret"));
    EXPECT_TRUE(pw::matches("Secret", "Secret"));
    EXPECT_FALSE(pw::matches("secret", "Secret"));
    EXPECT_FALSE(pw::matches("Secret1", "Secret"));
    // Damaged digests match nothing, not even their own text.
    const QString good = pw::makeDigest("x", "0123456789abcdef", 10);
    ASSERT_EQ(good.count('$'), 3);
    const QStringList parts = good.split('$');
    // In order: no fields after the scheme, a zero count, an excessive count, a salt that is not
    // base64, an empty result, and a fifth part after a good digest.
    for (const QString& bad : {QString("pbkdf2-sha256$"), QString("pbkdf2-sha256$0$%1$%2").arg(parts[2], parts[3]),
                               QString("pbkdf2-sha256$999999999$%1$%2").arg(parts[2], parts[3]),
                               QString("pbkdf2-sha256$10$!!$%1").arg(parts[3]),
                               QString("pbkdf2-sha256$10$%1$").arg(parts[2]), good + "$extra"}) {
        EXPECT_FALSE(pw::matches("x", bad)) << bad.toStdString();
        // If a damaged digest were compared as a plain value, typing the stored text itself would
        // match. This line rules that out.
        EXPECT_FALSE(pw::matches(bad, bad)) << bad.toStdString();
    }
    EXPECT_TRUE(pw::matches("x", good));
}

TEST(CollectionPassword, StoredDigestsOutsideTheBoundsMatchNothing)
{
    // Each is a true digest of "pw", so only the bounds can refuse it.
    const auto digest = [](int iterations, const QByteArray& salt, int length) {
        // The first arg() fills %1 with the count, the second fills %2 and %3 in one go. The salt
        // goes raw into the derivation and as base64 into the text; both must be the same bytes or
        // the accepted cases would fail.
        return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
            .arg(iterations)
            .arg(QString::fromLatin1(salt.toBase64()),
                 QString::fromLatin1(pw::pbkdf2Sha256("pw", salt, iterations, length).toBase64()));
    };
    const QByteArray salt16("0123456789abcdef");
    // Limits are tested from both sides: four times kIterations passes and one more fails, salts
    // of 8 and 64 bytes pass while 7 and 65 fail. A count of 1 still passes, so low counts stay
    // readable.
    const struct {
        const char* name;
        QString stored;
        bool matches;
    } cases[] = {
        {"ours", digest(pw::kIterations, salt16, 32), true},
        {"few iterations", digest(1, salt16, 32), true},
        {"four times ours", digest(4 * pw::kIterations, salt16, 32), true},
        {"more iterations", digest(4 * pw::kIterations + 1, salt16, 32), false},
        {"short result", digest(10, salt16, 16), false},
        {"long result", digest(10, salt16, 64), false},
        {"8-byte salt", digest(10, "12345678", 32), true},
        {"7-byte salt", digest(10, "1234567", 32), false},
        {"64-byte salt", digest(10, QByteArray(64, 's'), 32), true},
        {"65-byte salt", digest(10, QByteArray(65, 's'), 32), false},
        {"ten million", "pbkdf2-sha256$10000000$c2FsdHNhbHQ=$" + QString(44, 'A'), false},
        {"8000-character result", "pbkdf2-sha256$30000$c2FsdHNhbHQ=$" + QString(8000, 'A'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pw::matches("pw", c.stored), c.matches) << c.name;
}

TEST(CollectionPassword, ConstantTimeEqualCompares)
{
    EXPECT_TRUE(pw::constantTimeEqual("", ""));
    EXPECT_TRUE(pw::constantTimeEqual("abc", "abc"));
    EXPECT_FALSE(pw::constantTimeEqual("abc", "abd"));
    EXPECT_FALSE(pw::constantTimeEqual("abc", "ab"));
    // The explicit length keeps the trailing null byte, giving three bytes against two. A
    // comparison that stopped at the null would call them equal.
    EXPECT_FALSE(pw::constantTimeEqual("ab", QByteArray("ab\0", 3)));
}

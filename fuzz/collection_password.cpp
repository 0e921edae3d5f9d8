// The collection password record of a file's Data row: any stored text is
// checked within bounded work, a digest made for a password accepts it and
// only it, and a plain stored password is compared exactly.
#include "FuzzSupport.h"

#include "store/CollectionPassword.h"

using namespace sc::password;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto p = fuzz::parts(data, size, 3);
    const QString stored = fuzz::utf8(p[0]);
    const QString typed = fuzz::utf8(p[1]);

    const bool ok = matches(typed, stored);
    if (!isSet(stored))
        FUZZ_CHECK(ok, stored);
    else if (!isDigest(stored))
        FUZZ_CHECK(ok == (typed.toUtf8() == stored.toUtf8()), stored);
    FUZZ_CHECK(matches(stored, stored) || isDigest(stored), stored);

    // A digest of the typed text, with a salt and a small count from the input.
    // Salts of 8 to 64 bytes, as a collection holds them.
    const QByteArray salt = (p[2] + QByteArray("saltsalt")).left(32);
    const int rounds = 1 + (p[2].isEmpty() ? 0 : uchar(p[2][0]) % 16);
    const QString digest = makeDigest(typed, salt, rounds);
    FUZZ_CHECK(isDigest(digest) && isSet(digest), digest);
    FUZZ_CHECK(matches(typed, digest), typed + " / " + digest);
    FUZZ_CHECK(!matches(typed + QStringLiteral("x"), digest), typed + " / " + digest);
    return 0;
}

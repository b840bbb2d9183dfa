// Password hashes: libsodium's Argon2id, and the former PBKDF2-HMAC-SHA256 on Qt's HMAC.
#include "suitedb/engine/password_hash.h"

#include "suitedb/engine/server_error.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <sodium.h>

namespace korva::suitedb::detail {

namespace {

// Creates and checks password hashes in two stored forms, told apart by the prefix of the hash
// text. New hashes come from libsodium, whose result string carries its own salt and limits; the
// former form is derived again from the stored salt and iteration count and then compared.
// needsRehash tells a caller which stored hashes to replace. The libsodium password functions run
// only after initSodium, which starts the library once and throws on each call if that start
// failed.
void initSodium() {
    static const int ready = sodium_init();
    if (ready < 0)
        throw ServerError(OraError::RecursiveSql,
                          QStringLiteral("error occurred at recursive SQL level 1: the password "
                                         "library failed to start"));
}

bool isArgon2(const PasswordHash& stored) {
    return stored.hash.startsWith(QLatin1String("$argon2"));
}

// Computes only the first PBKDF2 block, 32 bytes, which is the whole hash here. For 3 iterations
// the result is U1 ^ U2 ^ U3, each U being the HMAC of the one before.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    // The block number 1 as four big-endian bytes; the explicit length is needed because the
    // literal contains zero bytes.
    mac.addData(QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
        // Drops the message but keeps the key, so the password is not set again in each round.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < t.size(); ++k)
            t[k] = static_cast<char>(t[k] ^ u[k]);
    }
    return t;
}

bool verifyLegacy(const QByteArray& password, const PasswordHash& stored) {
    const QByteArray expected = QByteArray::fromHex(stored.hash.toLatin1());
    const QByteArray got =
        pbkdf2(password, QByteArray::fromHex(stored.salt.toLatin1()), stored.iterations);
    // The sizes must agree first, because sodium_memcmp reads the same number of bytes from both
    // buffers.
    return expected.size() == got.size() &&
           sodium_memcmp(expected.constData(), got.constData(),
                         static_cast<std::size_t>(got.size())) == 0;
}

} // namespace

PasswordHash hashPassword(const QString& password) {
    initSodium();
    QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc =
        crypto_pwhash_str(out, utf8.constData(), static_cast<std::size_t>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // Wipes the UTF-8 copy before rc is tested, so that it is also cleared when the call throws.
    sodium_memzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
    if (rc != 0)
        throw ServerError(OraError::RecursiveSql,
                          QStringLiteral("error occurred at recursive SQL level 1: out of memory "
                                         "while hashing a password"));
    return {QString(), QString::fromLatin1(out), 0};
}

bool verifyPassword(const QString& password, const PasswordHash& stored) {
    QByteArray utf8 = password.toUtf8();
    bool ok = false;
    if (isArgon2(stored)) {
        initSodium();
        const QByteArray hash = stored.hash.toLatin1();
        ok = crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                      static_cast<std::size_t>(utf8.size())) == 0;
    } else if (stored.iterations > 0) {
        // A record with neither the prefix nor a positive iteration count matches no password, so
        // an empty PasswordHash fails.
        ok = verifyLegacy(utf8, stored);
    }
    sodium_memzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
    return ok;
}

bool needsRehash(const PasswordHash& stored) {
    if (!isArgon2(stored))
        return true;
    initSodium();
    const QByteArray hash = stored.hash.toLatin1();
    // Nonzero covers limits that differ from the current ones as well as a string libsodium cannot
    // read.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

// The count is stored with the hash because verifyPassword must repeat it; with 0 or less the
// result would never verify.
PasswordHash legacyHashPassword(const QString& password, int iterations) {
    QByteArray salt(16, '\0');
    for (auto& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return {QString::fromLatin1(salt.toHex()),
            QString::fromLatin1(pbkdf2(password.toUtf8(), salt, iterations).toHex()), iterations};
}

} // namespace korva::suitedb::detail

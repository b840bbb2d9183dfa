// PBKDF2-HMAC-SHA256 on Qt's HMAC.
#include "suitedb/engine/password_hash.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace korva::suitedb::detail {

namespace {
constexpr int kIterations = 20000;

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < t.size(); ++k)
            t[k] = static_cast<char>(t[k] ^ u[k]);
    }
    return t;
}
} // namespace

PasswordHash hashPassword(const QString& password) {
    QByteArray salt(16, '\0');
    for (auto& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    PasswordHash h;
    h.salt = QString::fromLatin1(salt.toHex());
    h.iterations = kIterations;
    h.hash = QString::fromLatin1(pbkdf2(password.toUtf8(), salt, kIterations).toHex());
    return h;
}

bool verifyPassword(const QString& password, const PasswordHash& stored) {
    if (stored.iterations <= 0)
        return false;
    const QByteArray expected = QByteArray::fromHex(stored.hash.toLatin1());
    const QByteArray got =
        pbkdf2(password.toUtf8(), QByteArray::fromHex(stored.salt.toLatin1()), stored.iterations);
    if (expected.size() != got.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < got.size(); ++i)
        diff |= static_cast<unsigned char>(got[i] ^ expected[i]);
    return diff == 0;
}

} // namespace korva::suitedb::detail

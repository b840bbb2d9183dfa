// Private: salted, iterated password hashes (PBKDF2-HMAC-SHA256).
#pragma once

#include <QString>

namespace korva::suitedb::detail {

struct PasswordHash {
    QString salt; // hex
    QString hash; // hex
    int iterations = 0;
};

/// A new hash of `password` with a fresh random salt.
PasswordHash hashPassword(const QString& password);
/// Whether `password` gives `stored`; compares in constant time.
bool verifyPassword(const QString& password, const PasswordHash& stored);

} // namespace korva::suitedb::detail

// Private: password hashes of users and roles (Argon2id; the former PBKDF2 form still verifies).
#pragma once

#include <QString>

namespace korva::suitedb::detail {

/// A stored hash as the account tables keep it. The current form is libsodium's Argon2id string
/// in `hash` ("$argon2id$v=19$m=...") with an empty salt and no iterations; the former form is
/// PBKDF2-HMAC-SHA256 with a hex salt, a hex hash and its iteration count.
struct PasswordHash {
    QString salt; // hex; former form only
    QString hash;
    int iterations = 0; // former form only
};

/// A new Argon2id hash of `password` (libsodium's interactive limits, a fresh random salt).
PasswordHash hashPassword(const QString& password);
/// Whether `password` gives `stored`, in either form; compares in constant time.
bool verifyPassword(const QString& password, const PasswordHash& stored);
/// Whether `stored` should be replaced by a new hash at the next successful check: the former
/// form, or Argon2id with weaker limits than today's.
bool needsRehash(const PasswordHash& stored);

/// The former PBKDF2 hash of `password`, kept so that old databases can be tested.
PasswordHash legacyHashPassword(const QString& password, int iterations = 20000);

} // namespace korva::suitedb::detail

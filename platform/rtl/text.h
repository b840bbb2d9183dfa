// Text helpers with the classic semantics: trim of control characters, ASCII-only case change.
#pragma once

#include <QString>

namespace korva::rtl {

/// Removes leading and trailing blanks and control characters (every code point up to U+0020).
QString trim(const QString& text);
QString trimLeft(const QString& text);
QString trimRight(const QString& text);

/// Raises only the letters a to z; accented letters and everything else pass unchanged.
QString upperCase(const QString& text);
/// Lowers only the letters A to Z.
QString lowerCase(const QString& text);

/// Compares without regard to the case of the letters a to z.
bool sameText(const QString& a, const QString& b);

/// A copy whose characters are in memory of its own. A literal's QString points into the
/// library that made it; a program that keeps a text of a module it unloads keeps this copy.
QString ownedCopy(const QString& text);

} // namespace korva::rtl

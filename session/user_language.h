// The module's user language applied to what the platform shows by itself.
#pragma once

namespace korva {

/// Puts the platform in the user's language `number` (the session's LANGUAGE: 1 Portuguese,
/// 2 Spanish, 3 English). When the system names a locale, that locale keeps deciding the
/// separators, Qt's texts and the platform's messages. When it names none (C, POSIX or unset, as
/// on a fresh machine), the language decides them all: its separators (Brazil's for
/// Portuguese), Qt's translations of its dialogs and buttons, the grid's texts and the
/// conversion messages. KORVA_DECIMAL_SEPARATOR and KORVA_THOUSAND_SEPARATOR win either way.
/// The short date format is left as it is.
void applyUserLanguage(int number);

} // namespace korva

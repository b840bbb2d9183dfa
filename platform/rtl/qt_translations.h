// Qt's own texts (standard buttons, printer and file dialogs) in the user's language.
#pragma once

#include <QLocale>

class QTranslator;

namespace korva::rtl {

/// Installs Qt's translations for `locale` (by default the user's) from Qt's translations
/// folder into the running QCoreApplication, once per application object and language: a later
/// call for the same language, from the module or the program that loaded it, finds it
/// installed and returns it; one for another language replaces it. The translator is owned by
/// the application object; deleting it uninstalls it. Returns null without an application
/// object, or when Qt's folder has no translation for the language.
QTranslator* installQtTranslations(const QLocale& locale = QLocale());

} // namespace korva::rtl

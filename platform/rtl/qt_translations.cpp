// Loading Qt's translations (Debian's qt6-translations-l10n) for the user's language.
#include "platform/rtl/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <memory>

namespace korva::rtl {

QTranslator* installQtTranslations(const QLocale& locale) {
    // One per process: this library is shared by the programs and the module they load.
    static QPointer<QTranslator> installed;
    static QPointer<QCoreApplication> installedIn;
    static QString installedFor;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (installed && installedIn == app) {
        if (installedFor == locale.name())
            return installed;
        delete installed.data(); // uninstalls it
    }
    auto translator = std::make_unique<QTranslator>();
    // "qt" gathers the catalogues of every Qt module (qtbase's buttons and dialogs among them).
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    translator->setParent(app);
    installed = translator.release();
    installedIn = app;
    installedFor = locale.name();
    return installed;
}

} // namespace korva::rtl

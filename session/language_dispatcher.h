// The user-interface language dispatcher: the active language number, handed to registered
// translators.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace korva {

/// Keeps the active language, numbered from 1 in the order of languages() ("Portuguese",
/// "Spanish", "English"), and hands every change to the translators registered with it. The
/// number is taken as given, without a range check: a translator decides what an unknown
/// number means. The module's own windows register no translator; the data module registers
/// the platform's (applyUserLanguage).
class LanguageDispatcher {
public:
    using Translator = std::function<void(int language)>;

    QStringList languages() const;
    int activeLanguage() const { return active_; }
    void setActiveLanguage(int language);
    void registerTranslator(Translator translator);

private:
    int active_ = 1;
    std::vector<Translator> translators_;
};

} // namespace korva

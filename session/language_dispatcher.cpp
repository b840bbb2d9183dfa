// The language dispatcher.
#include "session/language_dispatcher.h"

namespace korva {

// Stores the new language number before calling the translators in registration order; a
// translator registered later is not told the current number, only the next change.
QStringList LanguageDispatcher::languages() const {
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

void LanguageDispatcher::setActiveLanguage(int language) {
    active_ = language;
    for (const Translator& translator : translators_)
        translator(language);
}

void LanguageDispatcher::registerTranslator(Translator translator) {
    translators_.push_back(std::move(translator));
}

} // namespace korva

// Loading and looking up the grid texts' translations.
#include "session/grid_translation.h"

#include "platform/rtl/errors.h"
#include "session/module_settings.h"

#include <QFile>

namespace korva {

namespace {

// Parses a sectioned key=value file into languages and answers lookups from the selected one. The
// order is loadFromFile(), selectLanguage(), then activation; until then text() returns the
// caller's built-in text. Parsing fills a local list, so a failed load leaves the previous
// languages, selection and active state untouched.
[[noreturn]] void fail(const QString& path, const QString& why) {
    throw rtl::Error(QStringLiteral("Cannot load the translation file '%1': %2").arg(path, why));
}

} // namespace

void GridLocalizer::loadFromFile(const QString& path) {
    const QString content = QString::fromUtf8(readSettingsFile(path));
    std::vector<Language> parsed;
    int number = 0;
    for (const QString& raw : content.split(u'\n')) {
        // Counted before the skip, so error messages give the real line number in the file.
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // "[ Dois ]" gives "Dois"; "[Dois" and "[]" both give an empty name and are refused.
            const QString name =
                line.endsWith(u']') ? line.mid(1, line.size() - 2).trimmed() : QString();
            if (name.isEmpty())
                fail(path, QStringLiteral("line %1: not a language section").arg(number));
            parsed.push_back({name, {}});
            continue;
        }
        const auto eq = line.indexOf(u'=');
        // Position 0 means an empty key and is refused; "key=" passes with an empty value.
        if (eq <= 0)
            fail(path, QStringLiteral("line %1: expected key=value").arg(number));
        if (parsed.empty())
            fail(path, QStringLiteral("line %1: text before the first language").arg(number));
        // Taken from the untrimmed line to keep outer spaces: "Ok = Sim " gives key "Ok" and value
        // " Sim ".
        QString value = raw.mid(raw.indexOf(u'=') + 1);
        if (value.endsWith(u'\r'))
            value.chop(1);
        // A key repeated within a section keeps its last value.
        parsed.back().texts[line.left(eq).trimmed()] = value;
    }
    if (parsed.empty())
        fail(path, QStringLiteral("no language section"));
    languages_ = std::move(parsed);
    // An old index may not fit the new list, so the caller must select and activate again.
    selected_ = -1;
    active_ = false;
}

QStringList GridLocalizer::languages() const {
    QStringList names;
    for (const Language& language : languages_)
        names << language.name;
    return names;
}

void GridLocalizer::selectLanguage(int index) {
    if (languages_.empty())
        throw rtl::Error(QStringLiteral("No translation file is loaded"));
    if (languages_.size() == 1)
        index = 0;
    if (index < 0 || index >= static_cast<int>(languages_.size()))
        throw rtl::Error(QStringLiteral("The translation file has no language %1").arg(index));
    selected_ = index;
}

QString GridLocalizer::text(const QString& key, const QString& builtIn) const {
    if (!active_ || selected_ < 0)
        return builtIn;
    const auto& texts = languages_[static_cast<std::size_t>(selected_)].texts;
    auto it = texts.find(key);
    // An empty translation counts as found and is returned empty.
    return it == texts.end() ? builtIn : it->second;
}

} // namespace korva

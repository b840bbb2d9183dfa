// The grid layer's texts and its deferred start-up and shut-down.
#include "platform/grid/grid_texts.h"

#include "platform/rtl/language.h"

#include <QStringList>
#include <cstring>
#include <vector>

namespace korva::grid {

namespace {

// Looks up the grid layer's few texts and runs the start-up and shut-down routines that units have
// registered. A text passes through two stages: builtInText() picks the wording for the platform's
// language, and an installed provider may then replace it. Units stay in one list in registration
// order with a started flag, which startUp() sets and shutDown() clears, so the cycle can be
// repeated.
struct Unit {
    QString name;
    std::function<void()> startUp;
    std::function<void()> shutDown;
    bool started = false;
};

// Held in a function so that it exists on first use, even when called while other static objects
// are being initialised.
TextProvider& provider() {
    static TextProvider instance;
    return instance;
}

// Built on first use, because registerUnit() already runs during static initialisation, as for
// textsRegistered below.
std::vector<Unit>& units() {
    static std::vector<Unit> list;
    return list;
}

// The texts' own unit: a translation installed by a module must not outlive its shut-down.
const bool textsRegistered = [] {
    registerUnit(QStringLiteral("GridTexts"), {}, [] { setTextProvider({}); });
    return true;
}();

// The built-in texts in the platform's language; a translation file, when loaded, still wins.
QString builtInText(const char* key, const char* english) {
    static const struct {
        const char* key;
        rtl::Texts texts;
    } table[] = {
        {texts::noDataKey, {"<Nenhum dado para exibir>", "<No hay datos para mostrar>", ""}},
        {texts::checkedKey, {"Marcado", "Marcado", ""}},
        {texts::uncheckedKey, {"Desmarcado", "Desmarcado", ""}},
    };
    // English skips the table, and a key that is not in it also gets the caller's English text.
    if (rtl::textLanguage() != rtl::Language::English)
        for (const auto& entry : table)
            if (std::strcmp(entry.key, key) == 0)
                return entry.texts.pick();
    return QString::fromUtf8(english);
}

} // namespace

void setTextProvider(TextProvider textProvider) {
    provider() = std::move(textProvider);
}

QString text(const char* key, const char* builtIn) {
    const QString fallback = builtInText(key, builtIn);
    // An empty std::function throws when called, so it is tested first. The provider receives the
    // text already in the platform's language.
    return provider() ? provider()(QString::fromLatin1(key), fallback) : fallback;
}

void registerUnit(const QString& name, std::function<void()> startUpRoutine,
                  std::function<void()> shutDownRoutine) {
    units().push_back({name, std::move(startUpRoutine), std::move(shutDownRoutine), false});
}

// Units already started are skipped, so repeated calls are harmless. A start-up routine must not
// register units, as that can reallocate the list being walked.
void startUp() {
    for (Unit& unit : units()) {
        if (unit.started)
            continue;
        if (unit.startUp)
            unit.startUp();
        // Set only after the routine returns, so a unit whose start-up throws stays pending.
        unit.started = true;
    }
}

void shutDown() {
    auto& list = units();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->started)
            continue;
        // Cleared before the routine runs, so one that throws is not run a second time.
        it->started = false;
        if (it->shutDown)
            it->shutDown();
    }
}

QStringList startedUnits() {
    QStringList names;
    for (const Unit& unit : units())
        if (unit.started)
            names << unit.name;
    return names;
}

} // namespace korva::grid

// The grid layer's built-in texts, their translation hook, and its deferred start-up and shut-down.
#pragma once

#include <QString>
#include <functional>

namespace korva::grid {

/// Keys and built-in (English) texts of what the grid layer shows by itself.
namespace texts {
inline constexpr const char* noDataKey = "GridNoDataInfoText";
inline constexpr const char* noDataBuiltIn = "<No data to display>";
inline constexpr const char* checkedKey = "GridCheckedCaption";
inline constexpr const char* checkedBuiltIn = "Checked";
inline constexpr const char* uncheckedKey = "GridUncheckedCaption";
inline constexpr const char* uncheckedBuiltIn = "Unchecked";
} // namespace texts

/// Translates a built-in text: gets the key and the built-in text, returns the text to show.
using TextProvider = std::function<QString(const QString& key, const QString& builtIn)>;

/// Installs the translation of the built-in texts (an empty provider restores the built-in
/// texts). The provider must stay valid until it is replaced or removed.
void setTextProvider(TextProvider provider);
/// The text shown for `key`: the provider's answer, or without one the built-in text in the
/// platform's language (rtl::textLanguage(); `builtIn` is the English one).
QString text(const char* key, const char* builtIn);

/// Deferred start-up and shut-down of the grid layer inside a module that is loaded at run
/// time. A unit registers its start-up and shut-down routines (registerUnit); startUp() runs the
/// pending start-ups in registration order; shutDown() runs the shut-downs of the started units
/// in reverse order and forgets them. A module calls startUp() before it creates its first grid
/// and shutDown() before it is unloaded.
void registerUnit(const QString& name, std::function<void()> startUp,
                  std::function<void()> shutDown);
void startUp();
void shutDown();
/// Names of the units started and not yet shut down, in start-up order.
QStringList startedUnits();

} // namespace korva::grid

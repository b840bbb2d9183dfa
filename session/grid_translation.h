// The grid texts' localizer: loads translated built-in texts of the grids and date edits from a
// file.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace korva {

/// Translations of the grid layer's built-in texts, in a file of our own format:
///
///     ; a comment (also lines starting with '#')
///     [Portuguese]
///     DateNow=Hoje
///     [English]
///     DateNow=Today
///
/// Each section is one language, in file order; each "key=value" line one text (the key is
/// trimmed, the value kept as written). The file is UTF-8. Any other line, a text before the
/// first section, an empty section name or a file without a section cannot be parsed.
///
/// Inactive until a file is loaded and a language selected; while inactive, text() gives the
/// caller's built-in text.
class GridLocalizer {
public:
    /// Reads `path`. Throws rtl::Error naming the file (and the line) when it cannot be opened
    /// or parsed; the localizer is then unchanged.
    void loadFromFile(const QString& path);
    /// The languages of the loaded file, in file order.
    QStringList languages() const;
    /// Selects language `index` (counting from 0); with a single language that one is used
    /// whatever the index. Throws rtl::Error when nothing is loaded.
    void selectLanguage(int index);
    /// Starts translating with the selected language.
    void setActive(bool on) { active_ = on; }
    bool active() const { return active_; }
    /// The translation of `key` in the selected language when active and known, else `builtIn`.
    QString text(const QString& key, const QString& builtIn) const;

private:
    struct Language {
        QString name;
        std::map<QString, QString> texts;
    };
    std::vector<Language> languages_;
    int selected_ = -1;
    bool active_ = false;
};

} // namespace korva

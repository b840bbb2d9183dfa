// Parameter parsing and the parameter list.
#include "platform/data/params.h"

#include "platform/data/database_error.h"
#include "platform/rtl/text.h"

namespace korva::data {

namespace {
// Finds the parameter names of a statement in one left-to-right scan and keeps the values bound to
// them. The scan steps over quoted texts, quoted names and comments, and stops at IDENTIFIED BY.
// The names it returns feed Params::rebuild(), which carries bound values into a new list.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// True when the word IDENTIFIED BY starts at `i`: a password follows, as written, with no
// parameters in it (its ':' is part of the password).
bool identifiedByAt(const QString& sql, qsizetype i) {
    static const QLatin1String word("IDENTIFIED");
    // The word must not continue a longer name: UNIDENTIFIED does not end the scan.
    if ((i > 0 && isNameChar(sql[i - 1])) ||
        sql.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    qsizetype j = i + word.size();
    const qsizetype blanks = j;
    while (j < sql.size() && sql[j].isSpace())
        ++j;
    // At least one blank must separate the words, and BY must end there: "IDENTIFIED BYTES" does
    // not match.
    return j > blanks && sql.mid(j, 2).compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0 &&
           (j + 2 == sql.size() || !isNameChar(sql[j + 2]));
}
} // namespace

QStringList parseParamNames(const QString& sql) {
    QStringList names;
    const auto n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if ((c == u'I' || c == u'i') && identifiedByAt(sql, i))
            break;
        if (c == u'\'' || c == u'"') {
            // A quoted text or name; a doubled quote stays inside it.
            for (++i; i < n; ++i) {
                // In 'a'':b' the doubled quote is stepped over, so :b stays text. An unclosed
                // quote runs to the end.
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            }
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const auto end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // Leaves i on the closing '/', which the loop then passes; an unclosed comment ends
            // the scan.
            i = end < 0 ? n : end + 1;
        } else if (c == u':') {
            if (i + 1 < n && (sql[i + 1] == u':' || sql[i + 1] == u'=')) {
                // Skips the second character too, or the second ':' of "x::name" would start a
                // parameter.
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                bool seen = false;
                for (const QString& existing : names)
                    seen = seen || rtl::sameText(existing, name);
                if (!seen)
                    names.push_back(name);
            }
            // Steps back one for the loop's own ++i: for ":id," at 10, j is 13, i becomes 12 and
            // the scan resumes at the comma.
            i = j - 1;
        }
    }
    return names;
}

Param* Params::find(const QString& name) {
    for (Param& p : items_)
        if (rtl::sameText(p.name(), name))
            return &p;
    return nullptr;
}

Param& Params::byName(const QString& name) {
    if (Param* p = find(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void Params::rebuild(const QStringList& names) {
    std::vector<Param> fresh;
    fresh.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
        fresh.emplace_back(name);
        // Looks in the old items_, which stays whole until the swap below. That swap ends every
        // Param reference or pointer handed out earlier.
        if (Param* old = find(name); old && old->isBound())
            fresh.back().setValue(old->value());
    }
    items_ = std::move(fresh);
}

} // namespace korva::data

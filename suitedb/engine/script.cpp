// Splitting of Oracle scripts.
#include "suitedb/engine/script.h"

#include "suitedb/sql/parser.h"

#include <QRegularExpression>

namespace korva::suitedb::detail {

// Gathers text into `current` in one pass and moves it to `out` when a statement ends. Quoted
// texts, quoted names and comments are copied whole, so a ';' or '/' inside them cuts nothing.
// Words are read whole to track whether a block is open, which decides if a ';' ends the statement
// or stays inside it. What is left at the end is cut too, with or without a ';'.
QStringList splitScript(const QString& script) {
    QStringList out;
    QString current;
    bool block = false;
    int depth = 0;
    bool startOfStatement = true;
    // Each cut also resets the block state, so one statement's depth cannot carry over into the
    // next.
    auto flush = [&] {
        if (!sql::isEmptyStatement(current))
            out.push_back(current.trimmed());
        current.clear();
        block = false;
        depth = 0;
        startOfStatement = true;
    };
    const qsizetype n = script.size();
    qsizetype i = 0;
    auto atLineStart = [&](qsizetype k) {
        while (k > 0 && (script[k - 1] == u' ' || script[k - 1] == u'\t'))
            --k;
        return k == 0 || script[k - 1] == u'\n';
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            // A doubled quote is skipped as a pair: in 'a''b' the scan stops at the last quote.
            // Without a closing quote, the rest of the script is taken.
            while (j < n && !(script[j] == c && !(j + 1 < n && script[j + 1] == c)))
                j += script[j] == c ? 2 : 1;
            current += script.mid(i, j + 1 - i);
            i = j + 1;
            startOfStatement = false;
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const auto end = script.indexOf(u'\n', i);
            current += script.mid(i, (end < 0 ? n : end) - i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            // The search starts after the opening mark, so that mark's own star cannot count as
            // part of the closing one.
            const auto end = script.indexOf(QStringLiteral("*/"), i + 2);
            current += script.mid(i, (end < 0 ? n : end + 2) - i);
            i = end < 0 ? n : end + 2;
        } else if (c == u'/' && atLineStart(i)) {
            qsizetype j = i + 1;
            while (j < n && (script[j] == u' ' || script[j] == u'\t' || script[j] == u'\r'))
                ++j;
            if (j >= n || script[j] == u'\n') {
                flush();
                // The '/' and the blanks after it are dropped; the newline is read next as
                // ordinary text.
                i = j;
                continue;
            }
            current += c;
            ++i;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (script[j].isLetterOrNumber() || script[j] == u'_' ||
                             script[j] == u'$' || script[j] == u'#'))
                ++j;
            const QString word = script.mid(i, j - i).toUpper();
            if (startOfStatement &&
                (word == QLatin1String("BEGIN") || word == QLatin1String("DECLARE")))
                block = true;
            // In BEGIN a; b; END; the depth is 1 at the first two ';' and 0 at the last, which
            // makes the cut. CASE counts because a CASE expression also closes with END.
            if (block && (word == QLatin1String("BEGIN") || word == QLatin1String("CASE")))
                ++depth;
            else if (block && word == QLatin1String("END"))
                --depth;
            startOfStatement = false;
            current += script.mid(i, j - i);
            i = j;
        } else if (c == u';') {
            current += c;
            ++i;
            if (!block || depth <= 0)
                flush();
        } else {
            if (!c.isSpace())
                startOfStatement = false;
            current += c;
            ++i;
        }
    }
    flush();
    return out;
}

} // namespace korva::suitedb::detail

// Oracle's character functions, NVL2 and GREATEST/LEAST, with Oracle's rule that '' is NULL.
#include "suitedb/engine/function_support.h"

#include <algorithm>
#include <string>

namespace korva::suitedb::functions {

namespace {

// Lengths and positions count characters, not UTF-16 units.
std::u32string chars(const QString& s) {
    // toUcs4 joins each surrogate pair into one code point, so indexes into the result are
    // character positions.
    const QList<uint> ucs4 = s.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

QString fromChars(std::u32string_view s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
}

std::u32string textChars(sqlite3_context* ctx, sqlite3_value* v) {
    return chars(text(ctx, v));
}

// Shared by lpad and rpad, which differ only in the side the filler goes to. A NULL argument, an
// explicit NULL filler included, makes the result NULL, and so does a width of 0 or less.
void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const std::u32string s = textChars(ctx, argv[0]);
        const long long n = integer(ctx, argv[1]);
        const std::u32string filler = argc > 2 ? textChars(ctx, argv[2]) : U" ";
        if (n <= 0)
            return sqlite3_result_null(ctx);
        // Capped before the cast, so a huge width can't ask for a huge allocation; the result has
        // at most 32767 characters.
        const auto width = static_cast<std::size_t>(std::min<long long>(n, 32767));
        // A text that already fills the width is cut at its end on both sides' behalf:
        // LPAD('abcdef', 4) gives 'abcd'.
        if (s.size() >= width)
            return resultText(ctx, fromChars(std::u32string_view(s).substr(0, width)));
        std::u32string padding;
        padding.reserve(width - s.size());
        // Repeats the filler whole and cuts the last copy to fit. For LPAD('ab', 7, 'xyz') five
        // characters are missing: 'xyz', then 'xy', giving 'xyzxyab'. The loop relies on a filler
        // of at least one character, since each pass must add something.
        while (padding.size() < width - s.size())
            padding += filler.substr(0, width - s.size() - padding.size());
        resultText(ctx, fromChars(left ? padding + s : s + padding));
    });
}

void trimSide(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool leading, bool trailing) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const std::u32string s = textChars(ctx, argv[0]);
        // A set of characters in any order, not a prefix: trimming 'xy' from the left of 'xyxAx'
        // leaves 'Ax'.
        const std::u32string set = argc > 1 ? textChars(ctx, argv[1]) : U" ";
        // The kept part is the half-open range from begin to end. Both loops stop when the two
        // meet, so a text made only of set characters gives an empty range instead of running past
        // either end.
        std::size_t begin = 0, end = s.size();
        if (leading)
            while (begin < end && set.find(s[begin]) != std::u32string::npos)
                ++begin;
        if (trailing)
            while (end > begin && set.find(s[end - 1]) != std::u32string::npos)
                --end;
        resultText(ctx, fromChars(std::u32string_view(s).substr(begin, end - begin)));
    });
}

// Unicode's simple case mappings. QChar leaves a character whose full mapping has several
// (SpecialCasing.txt) as it is, which hides the simple mapping of a few: İ lowers to i, and the
// Greek vowels with a subscript iota raise to their forms with a capital one.
char32_t upperCase(char32_t c) {
    // In these three blocks the capital form lies 8 places above the small one: 0x1F80 maps to
    // 0x1F88.
    if ((c >= 0x1F80 && c <= 0x1F87) || (c >= 0x1F90 && c <= 0x1F97) ||
        (c >= 0x1FA0 && c <= 0x1FA7))
        return c + 8;
    // These three lie 9 below their capitals, as 0x1FB3 and 0x1FBC do.
    if (c == 0x1FB3 || c == 0x1FC3 || c == 0x1FF3)
        return c + 9;
    return QChar::toUpper(c);
}

char32_t lowerCase(char32_t c) {
    // Only İ needs its own answer; the rest go to QChar's mapping.
    return c == 0x0130 ? U'i' : QChar::toLower(c);
}

// UPPER and LOWER as Oracle's: one character to one, so the length stays (ß stays ß under
// UPPER), never to several as the full mapping of whole texts (QString::toUpper) would.
void mapCase(sqlite3_context* ctx, sqlite3_value** argv, char32_t (*map)(char32_t)) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        // The characters are mapped in place one by one, which is what keeps the length.
        std::u32string s = textChars(ctx, argv[0]);
        for (char32_t& c : s)
            c = map(c);
        resultText(ctx, fromChars(s));
    });
}

// The type GREATEST and LEAST compare by: that of their first argument.
enum class Kind { Number, Date, Text };

// Finds the winner in one pass, converting each argument to the type of the first. Only the
// tracker that belongs to that type is used, while `best` remembers the winner's index for the
// text case.
void extreme(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest) {
    guarded(ctx, [&] {
        // Comes first because argv[0] is read below to choose the type.
        if (argc < 1)
            throw ServerError(OraError::InvalidArgumentCount,
                              sql::functionErrorText(OraError::InvalidArgumentCount));
        // One NULL makes the whole result NULL, so the loop compares only real values.
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        // The order of arguments matters: GREATEST(10, '9') compares numbers and gives 10, while
        // GREATEST('10', 9) compares texts and gives '9'.
        const Kind kind = isNumeric(argv[0])    ? Kind::Number
                          : isDateText(argv[0]) ? Kind::Date
                                                : Kind::Text;
        int best = 0;
        detail::Decimal bestNumber;
        rtl::DateTime bestDate;
        QString bestText;
        for (int i = 0; i < argc; ++i) {
            // The first argument is taken whatever the comparison says, because the trackers start
            // with default values that are not candidates. Later ones must be strictly better, so
            // the earliest of equal values stays.
            bool better = i == 0;
            switch (kind) {
            case Kind::Number: {
                const detail::Decimal v = detail::numberArg(ctx, argv[i]);
                const int c = v.compare(bestNumber);
                better = better || (greatest ? c > 0 : c < 0);
                if (better)
                    bestNumber = v;
                break;
            }
            case Kind::Date: {
                const rtl::DateTime v = *dateArg(ctx, argv[i]);
                better = better || (greatest ? v > bestDate : v < bestDate);
                if (better)
                    bestDate = v;
                break;
            }
            case Kind::Text: {
                const QString v = text(ctx, argv[i]);
                // Compares code units, not by language rules, so capitals sort before small
                // letters: LEAST('a', 'Z') is 'Z'.
                const int c = QString::compare(v, bestText, Qt::CaseSensitive);
                better = better || (greatest ? c > 0 : c < 0);
                if (better)
                    bestText = v;
                break;
            }
            }
            if (better)
                best = i;
        }
        // The result takes the first argument's type.
        switch (kind) {
        case Kind::Number:
            return detail::resultDecimal(ctx, bestNumber);
        case Kind::Date:
            return resultDate(ctx, bestDate);
        case Kind::Text:
            // A text winner goes back as the original value. A number that won a text comparison
            // is returned as its text, so the result keeps the first argument's type; the first
            // argument itself cannot be numeric here.
            if (best == 0 || !isNumeric(argv[best]))
                return sqlite3_result_value(ctx, argv[best]);
            return resultText(ctx, bestText);
        }
    });
}

} // namespace

void substr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const std::u32string s = textChars(ctx, argv[0]);
        const long long len = static_cast<long long>(s.size());
        long long start = integer(ctx, argv[1]);
        if (start == 0)
            start = 1; // 0 counts as 1
        // For 'abcdef' and -2 this is 6 - 2 + 1 = 5, so the result is 'ef'.
        if (start < 0)
            start = len + start + 1; // from the end
        // Catches a start past the end and a negative one reaching before the beginning: -7 on six
        // characters gives 0, hence NULL. An empty text ends here too.
        if (start < 1 || start > len)
            return sqlite3_result_null(ctx);
        // Everything from start to the end, used when no length is given and as the upper limit
        // when one is.
        long long count = len - start + 1;
        if (argc > 2) {
            // Read as a double so that the fraction is dropped here: 2.9 takes two characters, and
            // 0.9 is below 1 and gives NULL.
            const double c = number(ctx, argv[2]);
            if (c < 1)
                return sqlite3_result_null(ctx);
            count = std::min(count, static_cast<long long>(std::trunc(c)));
        }
        resultText(ctx, fromChars(std::u32string_view(s).substr(static_cast<std::size_t>(start - 1),
                                                                static_cast<std::size_t>(count))));
    });
}

// INSTR(s, sub [, position [, occurrence]]): a negative position searches backwards from that
// many characters before the end.
void instr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const std::u32string s = textChars(ctx, argv[0]);
        const std::u32string sub = textChars(ctx, argv[1]);
        const long long pos = argc > 2 ? integer(ctx, argv[2]) : 1;
        const long long occurrence = argc > 3 ? integer(ctx, argv[3]) : 1;
        // Checked before the position, so a bad occurrence is an error even where the position
        // alone would give 0.
        if (occurrence < 1)
            throw ServerError(
                OraError::ArgumentOutOfRange,
                sql::functionErrorText(OraError::ArgumentOutOfRange, QString::number(occurrence)));
        const long long len = static_cast<long long>(s.size());
        // Position 0, or one beyond either end of the text, finds nothing. This also keeps both
        // starting points computed below within the text.
        if (pos == 0 || std::llabs(pos) > len)
            return sqlite3_result_int64(ctx, 0);
        long long found = 0;
        if (pos > 0) {
            std::size_t at = static_cast<std::size_t>(pos - 1);
            // The next search starts one character after the last match, not after its end, so
            // overlapping matches count: the second 'aa' in 'aaa' is at 2.
            for (long long k = 0; k < occurrence; ++k, ++at) {
                at = s.find(sub, at);
                if (at == std::u32string::npos)
                    return sqlite3_result_int64(ctx, 0);
                found = static_cast<long long>(at) + 1;
            }
        } else {
            // The last match may start at most at len + pos + 1.
            long long from = len + pos;
            // INSTR('abcabc', 'b', -3) starts at from = 6 - 3 = 3 and finds index 1, so the result
            // is 2, still counted from the front.
            for (long long k = 0; k < occurrence; ++k, --from) {
                // Must come before the cast below: a negative value would turn into a huge index
                // and restart the search from the end of the text.
                if (from < 0)
                    return sqlite3_result_int64(ctx, 0);
                const std::size_t at = s.rfind(sub, static_cast<std::size_t>(from));
                if (at == std::u32string::npos)
                    return sqlite3_result_int64(ctx, 0);
                found = static_cast<long long>(at) + 1;
                // The loop's --from then moves one place before this match, so the backward search
                // allows overlaps as the forward one does.
                from = static_cast<long long>(at);
            }
        }
        sqlite3_result_int64(ctx, found);
    });
}

void upper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    mapCase(ctx, argv, upperCase);
}

void lower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    mapCase(ctx, argv, lowerCase);
}

// Words are runs of letters and digits; each starts upper case, the rest is lower case.
void initcap(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        std::u32string s = textChars(ctx, argv[0]);
        // Carries over from one character to the next and tells whether a word has already begun.
        bool inWord = false;
        for (char32_t& c : s) {
            // Digits begin a word as letters do, so '1ST' becomes '1st'.
            if (QChar::isLetterOrNumber(c)) {
                c = inWord ? lowerCase(c) : upperCase(c);
                inWord = true;
            } else if (!QChar::isMark(c)) {
                // Other characters end the word, so "don't" becomes "Don'T". A combining mark does
                // not, so an accent stored separately leaves the letters after it in lower case.
                inWord = false;
            }
        }
        resultText(ctx, fromChars(s));
    });
}

void lpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, true);
}

void rpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, false);
}

// REPLACE(s, search [, replacement]): no search text leaves s; no replacement removes.
void replace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        // Only the first argument is tested for the whole result; a NULL search or replacement has
        // a meaning of its own, so anyNull would be wrong here.
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        QString s = text(ctx, argv[0]);
        if (isNull(argv[1]))
            return resultText(ctx, s);
        const QString replacement = argc > 2 && !isNull(argv[2]) ? text(ctx, argv[2]) : QString();
        resultText(ctx, s.replace(text(ctx, argv[1]), replacement, Qt::CaseSensitive));
    });
}

// TRANSLATE(s, from, to): each character of `from` becomes the one at its place in `to`, or
// goes when `to` is shorter; the first place of a repeated character wins.
void translate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const std::u32string s = textChars(ctx, argv[0]);
        const std::u32string from = textChars(ctx, argv[1]);
        const std::u32string to = textChars(ctx, argv[2]);
        std::u32string out;
        // Each input character yields at most one output character, so this capacity is enough.
        out.reserve(s.size());
        for (char32_t c : s) {
            // find returns the first place, which makes the first of repeated characters win.
            // TRANSLATE('banana', 'an', 'o') turns a into o, and n, at place 1 of a one-character
            // `to`, is dropped: 'booo'.
            const std::size_t at = from.find(c);
            if (at == std::u32string::npos)
                out.push_back(c);
            else if (at < to.size())
                out.push_back(to[at]);
        }
        resultText(ctx, fromChars(out));
    });
}

void ltrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    trimSide(ctx, argc, argv, true, false);
}

void rtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    trimSide(ctx, argc, argv, false, true);
}

// TRIM(mode, set, value): mode 'L', 'T' or 'B'; set one character, NULL for a blank.
void trim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        // Only a NULL value makes the result NULL. A NULL set stands for a blank, and a NULL mode
        // becomes an empty string that the test below rejects.
        if (isNull(argv[2]))
            return sqlite3_result_null(ctx);
        const QString mode = isNull(argv[0]) ? QString() : text(ctx, argv[0]).toUpper();
        if (mode != u"L" && mode != u"T" && mode != u"B")
            throw ServerError(OraError::InvalidArgumentCount,
                              QStringLiteral("invalid TRIM mode '%1'").arg(mode));
        // trimSide expects the value first and the set second, the reverse of the order here.
        sqlite3_value* args[2] = {argv[2], argv[1]};
        if (!isNull(argv[1]) && textChars(ctx, argv[1]).size() != 1)
            throw ServerError(OraError::TrimSetTooLong,
                              sql::functionErrorText(OraError::TrimSetTooLong));
        // A NULL set is hidden by passing a count of 1; with 2, trimSide would see the NULL and
        // return NULL instead of trimming blanks. 'L' gives leading only, 'T' trailing only, and
        // 'B' passes both tests.
        trimSide(ctx, isNull(argv[1]) ? 1 : 2, args, mode != u"T", mode != u"L");
    });
}

// CONCAT(a, b) skips a NULL operand, as || does.
void concat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        // A NULL operand becomes an empty string, so concat differs from the functions here that
        // return NULL as soon as one argument is NULL.
        const QString a = isNull(argv[0]) ? QString() : text(ctx, argv[0]);
        const QString b = isNull(argv[1]) ? QString() : text(ctx, argv[1]);
        resultText(ctx, a + b);
    });
}

void length(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(textChars(ctx, argv[0]).size()));
    });
}

// CHR(n): the character of code point n.
void chr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const long long n = integer(ctx, argv[0]);
        // Refuses what is not a character: numbers outside Unicode's range and the surrogates,
        // which only have meaning in pairs within UTF-16.
        if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
            throw ServerError(
                OraError::ArgumentOutOfRange,
                sql::functionErrorText(OraError::ArgumentOutOfRange, QString::number(n)));
        const char32_t c = static_cast<char32_t>(n);
        resultText(ctx, QString::fromUcs4(&c, 1));
    });
}

void ascii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const std::u32string s = textChars(ctx, argv[0]);
        // front() on an empty string is undefined, so this test must precede it.
        if (s.empty())
            return sqlite3_result_null(ctx);
        // Gives the full code point, not a byte, so the result can exceed 255: '€' gives 8364.
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(s.front()));
    });
}

void nvl2(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Passes the chosen value on untouched, so it keeps its own SQLite type; the two choices are
    // not converted to a common one.
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

void greatest(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    extreme(ctx, argc, argv, true);
}

void least(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    extreme(ctx, argc, argv, false);
}

} // namespace korva::suitedb::functions

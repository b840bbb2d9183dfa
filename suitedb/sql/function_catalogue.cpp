// The built-in functions of the dialect.
#include "suitedb/sql/function_catalogue.h"

#include <QHash>
#include <cstring>

namespace korva::suitedb::sql {

namespace {

using R = ResultRule;
// Keeps the built-in functions in one constant table and offers two ways to read it:
// builtinFunctions exposes the rows as a span, and builtinFunction finds one by name through a
// hash built on first use. inferType takes a row's result rule to type a call, and argumentType
// decodes the row's type string by position. Returned pointers and spans refer to static storage,
// so callers neither free them nor need to copy them.
constexpr NullRule Own = NullRule::OwnRule;
// This sets only how NULLs are treated. The aggregate flag is a separate field that defaults to
// false, so each row using Group also ends in true.
constexpr NullRule Group = NullRule::Aggregate;

// A row with no null rule is Strict. {"SUBSTR", 2, 3, "TNN", R::Text} thus takes two or three
// arguments, a text and then numbers, and gives NULL if one of them is NULL. Names must be upper
// case and unique, since a repeated name would replace the earlier row in the lookup.
const BuiltinFunction kFunctions[] = {
    // Numbers.
    {"ABS", 1, 1, "N", R::Number},
    {"SIGN", 1, 1, "N", R::Number},
    {"CEIL", 1, 1, "N", R::Number},
    {"FLOOR", 1, 1, "N", R::Number},
    {"POWER", 2, 2, "NN", R::Number},
    {"EXP", 1, 1, "N", R::Number},
    {"SQRT", 1, 1, "N", R::Number},
    {"MOD", 2, 2, "NN", R::Number},
    {"REMAINDER", 2, 2, "NN", R::Number},
    {"BITAND", 2, 2, "NN", R::Number},
    {"ROUND", 1, 2, "??", R::FirstArgument}, // a NUMBER to places or a DATE to a unit
    {"TRUNC", 1, 2, "??", R::FirstArgument},
    // Texts.
    {"LENGTH", 1, 1, "T", R::Number},
    {"INSTR", 2, 4, "TTNN", R::Number},
    {"ASCII", 1, 1, "T", R::Number},
    {"SUBSTR", 2, 3, "TNN", R::Text},
    {"UPPER", 1, 1, "T", R::Text},
    {"LOWER", 1, 1, "T", R::Text},
    {"INITCAP", 1, 1, "T", R::Text},
    {"LPAD", 2, 3, "TNT", R::Text},
    {"RPAD", 2, 3, "TNT", R::Text},
    {"REPLACE", 2, 3, "TTT", R::Text, Own},
    {"TRANSLATE", 3, 3, "TTT", R::Text},
    {"TRIM", 1, 2, "TT", R::Text, Own},
    {"LTRIM", 1, 2, "TT", R::Text},
    {"RTRIM", 1, 2, "TT", R::Text},
    {"CHR", 1, 1, "N", R::Text},
    {"CONCAT", 2, 2, "??", R::Text, Own},
    // Regular expressions (REGEXP_LIKE is a condition: 1 or 0 on the embedded engine). A NULL
    // match parameter is the default one; any other NULL argument makes the result NULL.
    {"REGEXP_LIKE", 2, 3, "TTT", R::Number, Own},
    {"REGEXP_COUNT", 2, 4, "TTNT", R::Number, Own},
    {"REGEXP_INSTR", 2, 7, "TTNNNTN", R::Number, Own},
    {"REGEXP_SUBSTR", 2, 6, "TTNNTN", R::Text, Own},
    {"REGEXP_REPLACE", 2, 6, "TTTNNT", R::Text, Own},
    // Conversions.
    {"TO_CHAR", 1, 3, "?TT", R::Text},
    {"TO_NUMBER", 1, 3, "?TT", R::Number},
    {"TO_DATE", 1, 3, "?TT", R::Date},
    // Dates.
    {"ADD_MONTHS", 2, 2, "DN", R::Date},
    {"LAST_DAY", 1, 1, "D", R::Date},
    {"NEXT_DAY", 2, 2, "DT", R::Date},
    {"MONTHS_BETWEEN", 2, 2, "DD", R::Number},
    {"EXTRACT", 1, 1, "D", R::Number, Own}, // EXTRACT(field FROM d)
    // NULL and choices.
    {"NVL", 2, 2, "??", R::AnyArgument, Own},
    {"NVL2", 3, 3, "???", R::AnyArgument, Own},
    {"COALESCE", 1, -1, "", R::AnyArgument, Own},
    {"DECODE", 3, -1, "", R::ThirdArgument, Own},
    {"GREATEST", 1, -1, "", R::FirstArgument},
    {"LEAST", 1, -1, "", R::FirstArgument},
    // Aggregates.
    {"COUNT", 1, 1, "?", R::Number, Group, true},
    {"GROUPING", 1, 1, "?", R::Number, Group, true}, // of ROLLUP, CUBE, GROUPING SETS: 1 rolled up
    {"SUM", 1, 1, "N", R::Number, Group, true},
    {"AVG", 1, 1, "N", R::Number, Group, true},
    {"MIN", 1, 1, "?", R::FirstArgument, Group, true},
    {"MAX", 1, 1, "?", R::FirstArgument, Group, true},
    {"LISTAGG", 1, 2, "?T", R::Text, Group, true},
    {"STDDEV", 1, 1, "N", R::Number, Group, true},
    {"VARIANCE", 1, 1, "N", R::Number, Group, true},
    {"MEDIAN", 1, 1, "N", R::Number, Group, true},
    {"WM_CONCAT", 1, 1, "?", R::Text, Group, true},
    // Analytic functions.
    {"ROW_NUMBER", 0, 0, "", R::Number, Own},
    {"RANK", 0, -1, "", R::Number, Own},
    {"DENSE_RANK", 0, -1, "", R::Number, Own},
    {"LAG", 1, 3, "?N?", R::FirstArgument, Own},
    {"LEAD", 1, 3, "?N?", R::FirstArgument, Own},
    {"FIRST_VALUE", 1, 1, "?", R::FirstArgument, Own},
    {"LAST_VALUE", 1, 1, "?", R::FirstArgument, Own},
};

} // namespace

ValueType BuiltinFunction::argumentType(std::size_t index) const {
    // The index counts from 0: for INSTR, index 2 reads the first N of "TTNN" and gives Number.
    // COALESCE has an empty type string, so each of its arguments is Unknown.
    if (index >= std::strlen(argTypes))
        return ValueType::Unknown;
    switch (argTypes[index]) {
    case 'T':
        return ValueType::Text;
    case 'N':
        return ValueType::Number;
    case 'D':
        return ValueType::Date;
    // '?' ends here, and so would a mistyped letter, without an error.
    default:
        return ValueType::Unknown;
    }
}

// The span takes its length from the array, so a new row needs no count to be updated.
std::span<const BuiltinFunction> builtinFunctions() {
    return kFunctions;
}

const BuiltinFunction* builtinFunction(const QString& name) {
    // Built once, on the first call; the language makes this initialisation happen once even when
    // threads arrive together.
    static const QHash<QString, const BuiltinFunction*> byName = [] {
        QHash<QString, const BuiltinFunction*> m;
        // The loop variable must be a reference: its address is stored, and that of a copy would
        // dangle after the loop.
        for (const BuiltinFunction& f : kFunctions)
            m.insert(QLatin1String(f.name), &f);
        return m;
    }();
    // The match is exact, so "round" is not found. Null is the normal answer for a user's own
    // function, and callers test for it as inferType does.
    return byName.value(name, nullptr);
}

} // namespace korva::suitedb::sql

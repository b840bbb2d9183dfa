// The built-in functions of the dialect: one table that the typing, the analysis and both
// back ends read.
#pragma once

#include "suitedb/sql/expression_types.h"

#include <QString>
#include <span>

namespace korva::suitedb::sql {

/// How a built-in function's result type follows from its arguments.
enum class ResultRule {
    Number,
    Text,
    Date,
    FirstArgument, // ROUND, MAX, GREATEST, LAG, ...
    ThirdArgument, // DECODE: its first result
    AnyArgument,   // NVL, COALESCE, NVL2: the first argument whose type is known
};

/// What a NULL argument makes of a built-in function's result.
enum class NullRule {
    Strict,    // NULL when any argument is NULL (or '', Oracle's empty text)
    OwnRule,   // the function decides: NVL, DECODE, CONCAT, REPLACE, REGEXP_REPLACE, ...
    Aggregate, // NULL values are left out of the group (COUNT(*) counts rows)
};

/// One built-in function as Oracle defines it.
struct BuiltinFunction {
    const char* name;
    int minArgs;
    int maxArgs; // -1: any number
    /// The type each argument is taken as, by position: 'T' text, 'N' NUMBER, 'D' DATE, '?' as
    /// it comes (a function of several types); positions past the end take '?'.
    const char* argTypes;
    ResultRule result;
    NullRule nulls = NullRule::Strict;
    bool aggregate = false; // without OVER it stands for a whole group

    /// The type argument `index` is taken as; Unknown for '?'.
    ValueType argumentType(std::size_t index) const;
};

/// Every built-in function the back ends run.
std::span<const BuiltinFunction> builtinFunctions();

/// The built-in function `name` (upper case); null for any other name.
const BuiltinFunction* builtinFunction(const QString& name);

} // namespace korva::suitedb::sql

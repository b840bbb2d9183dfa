// The typing pass over expressions.
#include "suitedb/sql/expression_types.h"

#include <QRegularExpression>
#include <algorithm>

#include "suitedb/sql/function_catalogue.h"

namespace korva::suitedb::sql {

namespace {

// Works out the Oracle type of an expression from the bottom up, without asking a database.
// inferType switches on the node's kind and recurses where the type depends on operands;
// firstKnown serves CASE and the AnyArgument functions by taking the first type that is not
// Unknown, skipping null entries. Column types come from the caller's callback, and a CAST is
// typed by declaredValueType from the text of its declaration. Unknown means that the type can't
// be told, not that the expression is wrong.
ValueType firstKnown(const Expr* const* begin, const Expr* const* end, const ColumnTypeOf& ct) {
    for (auto it = begin; it != end; ++it)
        if (*it)
            if (const ValueType t = inferType(**it, ct); t != ValueType::Unknown)
                return t;
    return ValueType::Unknown;
}

} // namespace

ValueType declaredValueType(const QString& declaredType) {
    const QString t = declaredType.toUpper();
    if (t.startsWith(QLatin1String("DATE")))
        return ValueType::Date;
    // The words are sought anywhere in the declaration, so DECIMAL(10,2) is found by DEC and
    // BIGINT by INT.
    for (const char* n : {"NUMBER", "INT", "DEC", "FLOAT", "NUMERIC", "REAL", "DOUBLE"})
        if (t.contains(QLatin1String(n)))
            return ValueType::Number;
    // CHAR also finds VARCHAR2(40) and NVARCHAR2(40). A declaration with none of these words, such
    // as RAW(16), stays Unknown.
    for (const char* n : {"CHAR", "TEXT", "CLOB"})
        if (t.contains(QLatin1String(n)))
            return ValueType::Text;
    return ValueType::Unknown;
}

int declaredCharLength(const QString& declaredType) {
    // Anchored at both ends, so VARCHAR2(40) does not match. CHAR(10 BYTE) captures 10; a bare
    // CHARACTER matches with no capture.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*N?CHAR(?:ACTER)?\\s*(?:\\(\\s*(\\d+)\\s*(?:CHAR|BYTE)?\\s*\\))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(declaredType);
    if (!m.hasMatch())
        return 0;
    // The result is at least 1 for any match, because 0 tells callers that the column is not
    // blank-padded; toInt gives 0 for a number too large for an int, which also becomes 1.
    return m.hasCaptured(1) ? std::max(m.captured(1).toInt(), 1) : 1;
}

ValueType inferType(const Expr& e, const ColumnTypeOf& columnType) {
    switch (e.kind) {
    case Expr::Kind::Literal:
        switch (e.as<Literal>().type) {
        case Literal::Type::Number:
            return ValueType::Number;
        case Literal::Type::String:
            // Oracle treats the empty text as NULL, so it gives no type.
            return e.as<Literal>().value.isEmpty() ? ValueType::Unknown : ValueType::Text;
        case Literal::Type::Date:
            return ValueType::Date;
        case Literal::Type::Null:
            return ValueType::Unknown;
        }
        break;
    case Expr::Kind::Name: {
        const auto& n = e.as<NameRef>();
        // Only a bare, unquoted name can be one of these two; a quoted or qualified ROWNUM goes to
        // the callback as a column. The comparison expects upper case text.
        if (n.name.parts.size() == 1 && !n.name.parts[0].quoted) {
            if (n.name.parts[0].text == QLatin1String("SYSDATE"))
                return ValueType::Date;
            if (n.name.parts[0].text == QLatin1String("ROWNUM"))
                return ValueType::Number;
        }
        // Calling an empty std::function would throw, so a caller without column types may pass
        // none.
        return columnType ? columnType(n) : ValueType::Unknown;
    }
    case Expr::Kind::Unary:
        return e.as<Unary>().op == Unary::Op::Not ? ValueType::Unknown : ValueType::Number;
    case Expr::Kind::Binary: {
        const auto& b = e.as<Binary>();
        switch (b.op) {
        case Binary::Op::Concat:
            return ValueType::Text;
        case Binary::Op::Mul:
        case Binary::Op::Div:
            return ValueType::Number;
        case Binary::Op::Add:
        case Binary::Op::Sub: {
            const ValueType l = inferType(*b.left, columnType);
            const ValueType r = inferType(*b.right, columnType);
            // Subtracting two dates gives a number of days; adding them has no type.
            if (l == ValueType::Date && r == ValueType::Date)
                return b.op == Binary::Op::Sub ? ValueType::Number : ValueType::Unknown;
            // One known DATE is enough: d + :n is a DATE although the bind is Unknown. 5 - d
            // passes this test by and ends as Unknown.
            if (l == ValueType::Date || (r == ValueType::Date && b.op == Binary::Op::Add))
                return ValueType::Date;
            // Both sides must be known: in :a + 1 the bind could be a date, so the sum stays
            // Unknown.
            if (l == ValueType::Number && r == ValueType::Number)
                return ValueType::Number;
            return ValueType::Unknown;
        }
        default:
            return ValueType::Unknown;
        }
    }
    case Expr::Kind::Case: {
        const auto& c = e.as<Case>();
        std::vector<const Expr*> results;
        for (const Case::When& w : c.whens)
            results.push_back(w.result.get());
        // ELSE comes last and is null when absent, which firstKnown skips.
        results.push_back(c.otherwise.get());
        return firstKnown(results.data(), results.data() + results.size(), columnType);
    }
    case Expr::Kind::Call: {
        const auto& c = e.as<Call>();
        // A qualified or quoted name may be a user's own function, so the catalogue is not asked.
        if (c.name.parts.size() != 1 || c.name.parts[0].quoted)
            return ValueType::Unknown;
        const BuiltinFunction* f = builtinFunction(c.name.parts[0].text);
        if (!f)
            return ValueType::Unknown;
        std::vector<const Expr*> args;
        for (const ExprPtr& a : c.args)
            args.push_back(a.get());
        switch (f->result) {
        case ResultRule::Number:
            return ValueType::Number;
        case ResultRule::Text:
            return ValueType::Text;
        case ResultRule::Date:
            return ValueType::Date;
        case ResultRule::FirstArgument:
            // The number of arguments is not checked here, so a call with none must be caught
            // before args[0] is read.
            return args.empty() ? ValueType::Unknown : inferType(*args[0], columnType);
        case ResultRule::ThirdArgument:
            // DECODE's first result; a NULL one makes the results texts, as Oracle types them.
            if (args.size() < 3)
                return ValueType::Unknown;
            if (args[2]->kind == Expr::Kind::Literal &&
                args[2]->as<Literal>().type == Literal::Type::Null)
                return ValueType::Text;
            return inferType(*args[2], columnType);
        case ResultRule::AnyArgument:
            // COALESCE(:b, 0) is a Number: the bind is Unknown and the literal decides.
            return firstKnown(args.data(), args.data() + args.size(), columnType);
        }
        break;
    }
    case Expr::Kind::Cast:
        return declaredValueType(e.as<Cast>().type.name);
    default:
        break;
    }
    return ValueType::Unknown;
}

} // namespace korva::suitedb::sql

// The PostgreSQL emitter's expressions: names, typing, Oracle's functions, literals, operators.
#include "suitedb/postgres/pg_emitter_writer.h"
#include "suitedb/postgres/pg_error.h"
#include "suitedb/sql/function_catalogue.h"
#include "suitedb/sql/printer.h"

namespace korva::suitedb::postgres::detail {

QString Emitter::tableName(const QualifiedName& n) {
    const QString joined = n.joined();
    if (catalog_.temporaryTables.contains(joined))
        return QStringLiteral("pg_temp.") + quoteIdentifier(joined);
    return dottedName(n);
}

std::optional<QString> Emitter::functionName(const QualifiedName& n, bool withParentheses) const {
    const QString joined = n.joined();
    QString full;
    if (n.parts.size() >= 2 && catalog_.schemas.contains(n.parts[0].text) &&
        catalog_.functions.contains(joined)) {
        full = joined;
    } else {
        auto it = catalog_.unqualifiedFunctions.find(joined);
        if (it != catalog_.unqualifiedFunctions.end() && !it->second.isEmpty() &&
            (withParentheses || n.parts.size() >= 2))
            full = it->second;
    }
    if (full.isEmpty())
        return std::nullopt;
    return quoteIdentifier(full.section(u'.', 0, 0)) + u'.' +
           quoteIdentifier(full.section(u'.', 1));
}

std::optional<std::vector<CatalogColumn>> Emitter::columnsOf(const QualifiedName& name) const {
    const auto t = catalog_.columns.find(name.joined());
    if (t == catalog_.columns.end())
        return std::nullopt;
    std::vector<CatalogColumn> out;
    for (const PgCatalog::Column& c : t->second)
        out.push_back({c.name, c.type, c.blankPadded ? c.maxLength : 0});
    return out;
}

// Oracle compares a text with a NUMBER as numbers (a text that is not one is ORA-01722), and
// a text with a DATE as dates read under the session's date format; the server would refuse
// the comparison of two types, compare texts, or read the date its own way.
QString Emitter::compared(const Expr& operand, ValueType other, const QString& text) {
    if (other == ValueType::Number && typeOf(operand) == ValueType::Text)
        return QLatin1String(supportSchema) + QStringLiteral(".to_number(") + text +
               QStringLiteral("::text)");
    if (other == ValueType::Date && typeOf(operand) == ValueType::Text)
        return QLatin1String(supportSchema) + QStringLiteral(".date_value(") + text +
               QStringLiteral("::text)");
    return text;
}

// A value written into a column, converted as Oracle converts it: a text (or a bind, whose
// type only the run knows) into a NUMBER or DATE column under the session's NLS settings, and
// a text longer than a VARCHAR2(n) or CHAR(n) column refused with ORA-12899 naming the column.
QString Emitter::fitted(const Expr& value, const QString& table, const Identifier& column) {
    const QString text = expr(value);
    const PgCatalog::Column* c = catalog_.column(table, column.text);
    if (!c)
        return text;
    const ValueType type = typeOf(value);
    const bool untyped = value.kind == Expr::Kind::Bind || type == ValueType::Text;
    const QString support = QLatin1String(supportSchema) + u'.';
    if (c->type == ValueType::Number && untyped)
        return support + QStringLiteral("number_value(") + text + u')';
    if (c->type == ValueType::Date && untyped)
        return support + QStringLiteral("date_value(") + text + u')';
    if (c->type == ValueType::Text && c->maxLength > 0 &&
        (untyped || type == ValueType::Number || type == ValueType::Date))
        return support + QStringLiteral("fit_text(%1, %2, %3)")
                             .arg(text)
                             .arg(c->maxLength)
                             .arg(quotedText(QStringLiteral("\"%1\".\"%2\"")
                                                 .arg(table.contains(u'.')
                                                          ? QString(table).replace(
                                                                u'.', QStringLiteral("\".\""))
                                                          : table,
                                                      column.text)));
    return text;
}

// SUM and AVG of a text: Oracle sums it as a NUMBER (ORA-01722 for a text that is not one); the
// server has no sum of texts. Empty when `c` is no such call.
QString Emitter::summedText(const Call& c) {
    if (c.name.parts.size() != 1 || c.name.parts[0].quoted || c.args.size() != 1 ||
        !(c.name.parts[0].is("SUM") || c.name.parts[0].is("AVG")) ||
        typeOf(*c.args[0]) != ValueType::Text)
        return {};
    QString s = c.name.parts[0].text.toLower() + u'(' +
                (c.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                QLatin1String(supportSchema) + QStringLiteral(".to_number(") + expr(*c.args[0]) +
                QStringLiteral("::text))");
    if (c.over)
        s += QStringLiteral(" OVER (") + window(*c.over) + u')';
    return s;
}

// The columns an INSERT writes: those listed, or every column of the table in its order.
QString Emitter::name(const NameRef& n) {
    if (n.outerJoin)
        unimplemented(inSelectList() ? QStringLiteral("(+) outside the WHERE clause of a SELECT")
                                     : QStringLiteral("(+) outside the WHERE conjuncts of a join"));
    const auto& parts = n.name.parts;
    // S.SEQ.NEXTVAL / CURRVAL, with Oracle's errors for a missing sequence and for CURRVAL
    // before the session's first NEXTVAL.
    if (parts.size() > 1 && (parts.back().is("NEXTVAL") || parts.back().is("CURRVAL"))) {
        QStringList sequence;
        for (std::size_t k = 0; k + 1 < parts.size(); ++k)
            sequence.push_back(ident(parts[k]));
        return QStringLiteral("%1.%2(%3)")
            .arg(QLatin1String(supportSchema), parts.back().text.toLower(),
                 quotedText(sequence.join(u'.')));
    }
    if (parts.size() == 1 && !parts[0].quoted) {
        const QString& w = parts[0].text;
        if (w == QLatin1String("SYSDATE"))
            return QStringLiteral("LOCALTIMESTAMP(0)");
        if (w == QLatin1String("SYSTIMESTAMP"))
            return QStringLiteral("LOCALTIMESTAMP");
        if (w == QLatin1String("USER"))
            return QStringLiteral("korva_sql.oracle_user()");
        if (w == QLatin1String("ROWID"))
            return QStringLiteral("ctid");
        if (w == QLatin1String("ROWNUM") && inSelectList())
            return QStringLiteral("ROW_NUMBER() OVER ()");
        if (w == QLatin1String("ROWNUM") || w == QLatin1String("LEVEL"))
            unimplemented(w);
    }
    // A server function of no arguments, written without parentheses.
    if (parts.size() >= 2) {
        if (auto f = functionName(n.name, false))
            return *f + QStringLiteral("()");
    }
    QStringList out;
    const std::size_t last = parts.size() - 1;
    // schema.table.column of a session-private table
    if (parts.size() == 3) {
        const QString table = parts[0].text + u'.' + parts[1].text;
        if (catalog_.temporaryTables.contains(table))
            return QStringLiteral("pg_temp.") + quoteIdentifier(table) + u'.' + ident(parts[2]);
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        out.push_back(i == last && parts[i].is("ROWID") ? QStringLiteral("ctid") : ident(parts[i]));
    // PostgreSQL's char(n) loses its trailing blanks as a text; Oracle's CHAR keeps them
    // (LENGTH, ||, a comparison with a VARCHAR2). Compared blank-padded, it stays as it is.
    if (const int length = analysis().blankPadded(n); length > 1 && !paddedOperands_.contains(&n))
        return QStringLiteral("pg_catalog.rpad(%1::text, %2)").arg(out.join(u'.')).arg(length);
    return out.join(u'.');
}

// Oracle's functions as korva_sql's (sql_functions.sql) or PostgreSQL's own where they agree.
// Each argument goes in as the type the catalogue says the function takes, through Oracle's
// implicit conversion.
namespace {

struct FunctionRoute {
    const char* name;
    const char* target;
};

const FunctionRoute kFunctionRoutes[] = {
    {"LPAD", "korva_sql.lpad"},
    {"RPAD", "korva_sql.rpad"},
    {"REPLACE", "korva_sql.replace"},
    {"TRANSLATE", "korva_sql.translate"},
    {"INSTR", "korva_sql.instr"},
    {"INITCAP", "korva_sql.initcap"},
    {"REGEXP_LIKE", "korva_sql.regexp_like"},
    {"REGEXP_COUNT", "korva_sql.regexp_count"},
    {"REGEXP_INSTR", "korva_sql.regexp_instr"},
    {"REGEXP_SUBSTR", "korva_sql.regexp_substr"},
    {"REGEXP_REPLACE", "korva_sql.regexp_replace"},
    {"LTRIM", "korva_sql.ltrim"},
    {"RTRIM", "korva_sql.rtrim"},
    {"LENGTH", "pg_catalog.length"},
    {"CHR", "korva_sql.chr"},
    {"ASCII", "pg_catalog.ascii"},
    {"UPPER", "korva_sql.upper"},
    {"LOWER", "korva_sql.lower"},
    {"SUBSTR", "korva_sql.substr"},
    {"TO_CHAR", "korva_sql.to_char"},
    {"TO_NUMBER", "korva_sql.to_number"},
    {"TO_DATE", "korva_sql.to_date"},
    {"ADD_MONTHS", "korva_sql.add_months"},
    {"LAST_DAY", "korva_sql.last_day"},
    {"MONTHS_BETWEEN", "korva_sql.months_between"},
    {"NEXT_DAY", "korva_sql.next_day"},
    {"MOD", "korva_sql.mod"},
    {"REMAINDER", "korva_sql.remainder"},
    {"BITAND", "korva_sql.bitand"},
    {"ABS", "pg_catalog.abs"},
    {"SIGN", "pg_catalog.sign"},
    {"CEIL", "pg_catalog.ceil"},
    {"FLOOR", "pg_catalog.floor"},
    {"POWER", "korva_sql.power"},
    {"EXP", "korva_sql.exp"},
};

const char* functionRoute(const QString& fn) {
    for (const FunctionRoute& r : kFunctionRoutes)
        if (fn == QLatin1String(r.name))
            return r.target;
    return nullptr;
}

} // namespace

QString Emitter::converted(const Expr& e, ValueType to) {
    const QString s = expr(e);
    if (to == ValueType::Unknown || typeOf(e) == to)
        return s;
    const char* fn = to == ValueType::Text     ? "korva_sql.to_char("
                     : to == ValueType::Number ? "korva_sql.to_number("
                                               : "korva_sql.to_date(";
    return QLatin1String(fn) + s + u')';
}

QString Emitter::builtin(const QString& fn, const Call& c) {
    const std::size_t n = c.args.size();
    if (fn == QLatin1String("NVL") && n == 2)
        return nvl(c);
    if (fn == QLatin1String("DECODE"))
        return decode(c);
    if (fn == QLatin1String("TRIM")) {
        // TRIM([LEADING|TRAILING|BOTH] [c] FROM s): mode L, T or B; c NULL for a blank.
        const QString mode = c.leadingWord.isEmpty() ? QStringLiteral("B") : c.leadingWord.left(1);
        return QStringLiteral("korva_sql.trim('%1', %2, %3)")
            .arg(mode, n == 2 ? converted(*c.args[0], ValueType::Text) : QStringLiteral("NULL"),
                 converted(*c.args.back(), ValueType::Text));
    }
    if (fn == QLatin1String("GREATEST") || fn == QLatin1String("LEAST")) {
        // Compared as the first argument's type, the others converted to it; NULL when any
        // argument is (korva_sql.greatest / least).
        if (n < 1)
            throw PgError(OraError::InvalidArgumentCount,
                          QStringLiteral("invalid number of arguments"));
        const ValueType first = typeOf(*c.args[0]);
        QStringList args;
        for (const ExprPtr& a : c.args)
            args.push_back(converted(*a, first));
        return QStringLiteral("korva_sql.") + fn.toLower() + u'(' +
               args.join(QStringLiteral(", ")) + u')';
    }
    if (fn == QLatin1String("EXTRACT") && n == 1)
        return QStringLiteral("CAST(EXTRACT(%1 FROM %2) AS numeric)")
            .arg(c.leadingWord, converted(*c.args[0], ValueType::Date));
    if (fn == QLatin1String("INSTR") && n == 2)
        return QStringLiteral("pg_catalog.strpos(%1, %2)")
            .arg(converted(*c.args[0], ValueType::Text), converted(*c.args[1], ValueType::Text));
    if (fn == QLatin1String("NVL2") && n == 3)
        return nvl2(c);
    if (fn == QLatin1String("CONCAT") && n == 2)
        // CONCAT(a, b) is a || b.
        return QStringLiteral("NULLIF(CONCAT(%1, %2), '')")
            .arg(concatOperand(*c.args[0]), concatOperand(*c.args[1]));
    if ((fn == QLatin1String("ROUND") || fn == QLatin1String("TRUNC")) && n >= 1) {
        // A date to a unit (a text), or a number to places; a text is a number here, as Oracle
        // converts it. An argument of unknown type is left to the overloads.
        ValueType first = typeOf(*c.args[0]);
        if (first == ValueType::Text)
            first = ValueType::Number;
        QString s =
            QStringLiteral("korva_sql.") + fn.toLower() + u'(' + converted(*c.args[0], first);
        if (n == 2)
            s += QStringLiteral(", ") +
                 converted(*c.args[1], first == ValueType::Date ? ValueType::Text : first);
        return s + u')';
    }
    const char* target = functionRoute(fn);
    if (!target)
        return {};
    const BuiltinFunction* f = builtinFunction(fn);
    QStringList args;
    for (std::size_t i = 0; i < n; ++i)
        args.push_back(converted(*c.args[i], f ? f->argumentType(i) : ValueType::Unknown));
    return QLatin1String(target) + u'(' + args.join(QStringLiteral(", ")) + u')';
}

QString Emitter::listagg(const Call& c) {
    // LISTAGG(x, sep) WITHIN GROUP (ORDER BY k): string_agg of x as TO_CHAR writes it. As an
    // analytic function the order moves into the window, over the whole partition, since
    // PostgreSQL orders no aggregate's input inside a window; Oracle allows only PARTITION BY
    // there.
    if (c.args.empty() || c.args.size() > 2)
        throw PgError(OraError::InvalidArgumentCount,
                      QStringLiteral("invalid number of arguments"));
    if (c.distinct)
        unimplemented(QStringLiteral("LISTAGG with DISTINCT"));
    const QString value = converted(*c.args[0], ValueType::Text);
    const QString separator =
        c.args.size() == 2 ? converted(*c.args[1], ValueType::Text) : QStringLiteral("NULL");
    if (!c.over)
        return QStringLiteral("korva_sql.listagg_result(string_agg(%1, %2 ORDER BY %3))")
            .arg(value, separator, orderItems(*c.withinGroup));
    if (!c.over->orderBy.empty() || c.over->frame)
        unimplemented(QStringLiteral("LISTAGG with ORDER BY or a window frame in OVER"));
    QString w;
    if (!c.over->partitionBy.empty())
        w = QStringLiteral("PARTITION BY ") + list(c.over->partitionBy) + u' ';
    return QStringLiteral("korva_sql.listagg_result(string_agg(%1, %2) OVER (%3ORDER BY %4 ROWS "
                          "BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING))")
        .arg(value, separator, w, orderItems(*c.withinGroup));
}

QString Emitter::keep(const Call& c) {
    // The group's values and keys as arrays in the order whose first rank is kept (LAST reverses
    // each key and where its NULLs go); the aggregate of the rows whose keys tie with the first.
    QStringList order;
    for (const OrderItem& o : c.keep->orderBy) {
        order.push_back(
            expr(*o.expr) +
            (o.descending != c.keep->last ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) +
            (o.nullsFirst() != c.keep->last ? QStringLiteral(" NULLS FIRST")
                                            : QStringLiteral(" NULLS LAST")));
    }
    const QString by = QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    const bool star = c.args[0]->kind == Expr::Kind::Star;
    if (c.over)
        return keptOver(c, by);
    QStringList arrays{
        QStringLiteral("array_agg(%1%2)").arg(star ? QStringLiteral("1") : expr(*c.args[0]), by)};
    QStringList columns{QStringLiteral("v")}, ties;
    for (std::size_t k = 0; k < c.keep->orderBy.size(); ++k) {
        const QString array =
            QStringLiteral("array_agg(%1%2)").arg(expr(*c.keep->orderBy[k].expr), by);
        arrays.push_back(array);
        columns.push_back(QStringLiteral("k%1").arg(k + 1));
        ties.push_back(QStringLiteral("u.k%1 IS NOT DISTINCT FROM (%2)[1]").arg(k + 1).arg(array));
    }
    const QString f = c.name.parts[0].text.toLower();
    return QStringLiteral("(SELECT %1 FROM unnest(%2) AS u(%3) WHERE %4)")
        .arg(star ? QStringLiteral("count(*)") : f + QStringLiteral("(u.v)"),
             arrays.join(QStringLiteral(", ")), columns.join(QStringLiteral(", ")),
             ties.join(QStringLiteral(" AND ")));
}

QString Emitter::keptOver(const Call& c, const QString& by) {
    // Over a partition, where PostgreSQL has no ordered array_agg: the partition's values and
    // keys as arrays of a window ordered by the keys over the whole partition, and the values
    // whose keys tie with the first (korva_sql.kept, the keys of a row as one jsonb array).
    const QString w = QStringLiteral(" OVER (") + window(*c.over) + by +
                      QStringLiteral(" ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)");
    const bool star = c.args[0]->kind == Expr::Kind::Star;
    QStringList keys;
    for (const OrderItem& o : c.keep->orderBy)
        keys.push_back(expr(*o.expr));
    const QString kept =
        QStringLiteral("%1.kept(array_agg(%2)%3, array_agg(jsonb_build_array(%4))%3)")
            .arg(QLatin1String(supportSchema), star ? QStringLiteral("1") : expr(*c.args[0]), w,
                 keys.join(QStringLiteral(", ")));
    const QString f = c.name.parts[0].text;
    const QString support = QLatin1String(supportSchema) + u'.';
    if (star)
        return QStringLiteral("pg_catalog.cardinality(%1)").arg(kept);
    if (f == QLatin1String("AVG"))
        return support +
               QStringLiteral("div(%1array_sum(%2), %1array_count(%2))").arg(support, kept);
    return support + QStringLiteral("array_") + f.toLower() + u'(' + kept + u')';
}

QString Emitter::call(const Call& c) {
    if (c.keep)
        return keep(c);
    if (const QString s = summedText(c); !s.isEmpty())
        return s;
    if (c.name.parts.size() == 1 && !c.name.parts[0].quoted) {
        const QString fn = c.name.parts[0].text;
        if (fn == QLatin1String("LISTAGG") && c.withinGroup)
            return listagg(c);
        if (c.withinGroup)
            unimplemented(QStringLiteral("WITHIN GROUP"));
        if (fn == QLatin1String("AVG") && c.args.size() == 1) {
            // PostgreSQL's avg keeps about 20 digits: the sum divided as Oracle divides.
            const QString over =
                c.over ? QStringLiteral(" OVER (") + window(*c.over) + u')' : QString();
            const QString value =
                (c.distinct ? QStringLiteral("DISTINCT ") : QString()) + expr(*c.args[0]) + u')';
            return QLatin1String(supportSchema) + QStringLiteral(".div(sum(") + value + over +
                   QStringLiteral(", count(") + value + over + u')';
        }
        QString s = builtin(fn, c);
        if (s.isEmpty()) {
            if (auto f = functionName(c.name, true))
                s = *f + u'(' + list(c.args) + u')';
            else
                s = fn.toLower() + u'(' + (c.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                    list(c.args) + u')';
        }
        if (c.over)
            s += QStringLiteral(" OVER (") + window(*c.over) + u')';
        return s;
    }
    auto f = functionName(c.name, true);
    if (!f)
        throw PgError(OraError::InvalidIdentifier,
                      QStringLiteral("invalid identifier: \"%1\"").arg(c.name.joined()));
    return *f + u'(' + list(c.args) + u')';
}

QString Emitter::literal(const Literal& l) {
    switch (l.type) {
    case Literal::Type::String:
        // '' is NULL, as in Oracle.
        return l.value.isEmpty() ? QStringLiteral("NULL") : quotedText(l.value);
    case Literal::Type::Date:
        return QStringLiteral("TIMESTAMP ") + quotedText(l.value);
    default:
        return SqlWriter::literal(l);
    }
}

QString Emitter::binary(const Binary& b) {
    if (b.op == Binary::Op::Concat) {
        // Oracle's || skips NULLs and gives NULL for an empty result.
        QStringList operands;
        concatChain(b, operands);
        return QStringLiteral("NULLIF(CONCAT(") + operands.join(QStringLiteral(", ")) +
               QStringLiteral("), '')");
    }
    if (b.op == Binary::Op::Div)
        // Never an integer division, and to Oracle's 40 digits.
        return QLatin1String(supportSchema) + QStringLiteral(".div(CAST(") + expr(*b.left) +
               QStringLiteral(" AS numeric), CAST(") + expr(*b.right) +
               QStringLiteral(" AS numeric))");
    if ((b.op == Binary::Op::Add || b.op == Binary::Op::Sub || b.op == Binary::Op::Mul) &&
        typeOf(*b.left) == ValueType::Number && typeOf(*b.right) != ValueType::Date)
        // A NUMBER has no integer overflow: 100000 * 100000 is not PostgreSQL's integer one.
        return QStringLiteral("CAST(") + expr(*b.left) + QStringLiteral(" AS numeric) ") +
               QLatin1String(Binary::text(b.op)) + u' ' +
               child(*b.right,
                     b.op == Binary::Op::Mul ? Precedence::Unary : Precedence::Multiplicative);
    if (b.op == Binary::Op::Add || b.op == Binary::Op::Sub) {
        // A NULL in date arithmetic is a NULL number, as the server cannot choose an operator
        // for an untyped one.
        auto operand = [&](const Expr& o, Precedence minimum) {
            if (o.kind == Expr::Kind::Literal && (o.as<Literal>().type == Literal::Type::Null ||
                                                  (o.as<Literal>().type == Literal::Type::String &&
                                                   o.as<Literal>().value.isEmpty())))
                return QStringLiteral("CAST(NULL AS numeric)");
            return child(o, minimum);
        };
        const QString left = operand(*b.left, Precedence::Additive);
        return left + u' ' + QLatin1String(Binary::text(b.op)) + u' ' +
               operand(*b.right, Precedence::Multiplicative);
    }
    return SqlWriter::binary(b);
}

QString Emitter::likeValue(const Expr& value, const QString& text) {
    // LIKE compares texts: a NUMBER is written as TO_CHAR writes it (0.1 as ".1").
    if (typeOf(value) == ValueType::Number)
        return QLatin1String(supportSchema) + QStringLiteral(".to_char(") + text + u')';
    return text;
}

} // namespace korva::suitedb::postgres::detail

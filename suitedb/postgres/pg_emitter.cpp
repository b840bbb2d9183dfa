// PostgreSQL text of an Oracle-dialect syntax tree: a walk of the tree in PostgreSQL's spelling.
#include "suitedb/postgres/pg_emitter.h"

#include "suitedb/postgres/pg_error.h"
#include "suitedb/sql/expression_types.h"
#include "suitedb/sql/grouping.h"
#include "suitedb/sql/outer_join.h"
#include "suitedb/sql/printer.h"
#include "suitedb/sql/rownum.h"
#include "suitedb/sql/sql_writer.h"

#include <map>

namespace korva::suitedb::postgres {

using namespace sql;

void PgCatalog::addFunction(const QString& fullName) {
    functions.insert(fullName);
    const QString withoutSchema = fullName.section(u'.', 1);
    if (withoutSchema.isEmpty())
        return;
    // A name two schemas share is no longer unqualified; an empty entry marks that.
    auto [it, inserted] = unqualifiedFunctions.emplace(withoutSchema, fullName);
    if (!inserted && it->second != fullName)
        it->second.clear();
}

const PgCatalog::Column* PgCatalog::column(const QString& table, const QString& name) const {
    const auto t = columns.find(table);
    if (t == columns.end())
        return nullptr;
    for (const Column& c : t->second)
        if (c.name == name)
            return &c;
    return nullptr;
}

QString quoteIdentifier(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString postgresType(const TypeName& t) {
    const QString& n = t.name;
    auto arg = [&](std::size_t i) { return i < t.arguments.size() ? t.arguments[i] : QString(); };
    if (n == QLatin1String("NUMBER") || n == QLatin1String("NUMERIC") ||
        n == QLatin1String("DECIMAL")) {
        if (t.arguments.empty())
            return QStringLiteral("numeric");
        const QString precision = arg(0) == QLatin1String("*") ? QStringLiteral("38") : arg(0);
        return QStringLiteral("numeric(%1,%2)")
            .arg(precision, t.arguments.size() > 1 ? arg(1) : QStringLiteral("0"));
    }
    if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") ||
        n == QLatin1String("SMALLINT"))
        return QStringLiteral("numeric(38,0)");
    if (n == QLatin1String("FLOAT") || n == QLatin1String("BINARY_DOUBLE") ||
        n == QLatin1String("BINARY_FLOAT"))
        return QStringLiteral("numeric");
    if (n == QLatin1String("VARCHAR2") || n == QLatin1String("VARCHAR") ||
        n == QLatin1String("NVARCHAR2"))
        return t.arguments.empty() ? QStringLiteral("varchar")
                                   : QStringLiteral("varchar(%1)").arg(arg(0));
    if (n == QLatin1String("CHAR") || n == QLatin1String("NCHAR"))
        return QStringLiteral("char(%1)").arg(t.arguments.empty() ? QStringLiteral("1") : arg(0));
    if (n == QLatin1String("DATE"))
        return QStringLiteral("timestamp(0)");
    if (n == QLatin1String("TIMESTAMP"))
        return QStringLiteral("timestamp");
    if (n == QLatin1String("CLOB") || n == QLatin1String("NCLOB") || n == QLatin1String("LONG"))
        return QStringLiteral("text");
    if (n == QLatin1String("BLOB") || n == QLatin1String("RAW"))
        return QStringLiteral("bytea");
    throw PgError(ora::Unimplemented, QStringLiteral("unimplemented feature: type ") + n);
}

namespace {

[[noreturn]] void unimplemented(const QString& what) {
    throw PgError(ora::Unimplemented, QStringLiteral("unimplemented feature: ") + what);
}

class Emitter : public SqlWriter {
public:
    explicit Emitter(const PgCatalog& catalog) : catalog_(catalog) {}

    PgStatement statement(const Statement& s);

private:
    // One command's text at a time: binds are numbered per command.
    PgCommand command(const QString& text) {
        PgCommand c{text, binds_};
        binds_.clear();
        return c;
    }

    QString bind(const BindRef& b) override {
        qsizetype i = binds_.indexOf(b.name);
        if (i < 0) {
            binds_.push_back(b.name);
            i = binds_.size() - 1;
        }
        return u'$' + QString::number(i + 1);
    }

    QString ident(const Identifier& id) const override { return quoteIdentifier(id.text); }
    QString tableName(const QualifiedName& n) override;
    std::optional<QString> functionName(const QualifiedName& n, bool withParentheses) const;

    QString literal(const Literal& l) override;
    QString name(const NameRef& n) override;
    QString binary(const Binary& b) override;
    QString compared(const Expr& operand, ValueType other, const QString& text) override;
    QString likeValue(const Expr& value, const QString& text) override;
    QString call(const Call& c) override;
    QString builtin(const QString& fn, const Call& c);
    QString listagg(const Call& c);
    QString converted(const Expr& e, ValueType to);
    QString concatOperand(const Expr& e) {
        // Numbers and dates join as Oracle's TO_CHAR writes them (NLS); a bind needs a type.
        return converted(e, ValueType::Text);
    }
    void concatChain(const Expr& e, QStringList& out) {
        if (e.kind == Expr::Kind::Binary && e.as<Binary>().op == Binary::Op::Concat) {
            concatChain(*e.as<Binary>().left, out);
            concatChain(*e.as<Binary>().right, out);
        } else {
            out.push_back(concatOperand(e));
        }
    }
    QString decode(const Call& c);
    QString typeName(const TypeName& t) override { return postgresType(t); }
    QString selectBlock(Query& q) override;
    QString selectItem(Query& block, std::size_t index) override;
    QString fromClause(Query& q) override;
    QString alias(const Identifier& a) override { return QStringLiteral(" AS ") + ident(a); }
    QString rowLimit(Query& q) override;
    QString tableRef(const TableRef& t) override;
    QString insert(const InsertStatement& s) override;
    QString assignment(const UpdateStatement& s, const UpdateStatement::Assignment& a) override;
    QString constraintName(const std::optional<Identifier>& name, bool primaryKey,
                           bool uniqueKey) override;
    void statementInto(const Statement& s, PgStatement& out);
    void createSchemaOf(const QualifiedName& n, PgStatement& out) {
        if (n.parts.size() == 2)
            out.commands.push_back(
                command(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + ident(n.parts[0])));
    }

    // The typing pass: what the tables of the blocks being emitted declare.
    std::optional<ValueType> declaredColumnType(const QString& table,
                                                const QString& column) const override;
    QString fitted(const Expr& value, const QString& table, const Identifier& column);
    QString summedText(const Call& c);
    QStringList targetColumns(const QualifiedName& table, const std::vector<Identifier>& listed);

    const PgCatalog& catalog_;
    std::map<const Expr*, QString> fitItems_; // INSERT ... SELECT items and their columns
    QString fitTable_;
    QStringList binds_;
    int subqueryAliases_ = 0;
    QString keyTable_; // CREATE TABLE: the table its unnamed keys are named after
    int uniqueKeys_ = 0;
};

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

std::optional<ValueType> Emitter::declaredColumnType(const QString& table,
                                                     const QString& column) const {
    if (const PgCatalog::Column* c = catalog_.column(table, column))
        return c->type;
    return std::nullopt;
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
QStringList Emitter::targetColumns(const QualifiedName& table,
                                   const std::vector<Identifier>& listed) {
    QStringList out;
    if (!listed.empty()) {
        for (const Identifier& i : listed)
            out.push_back(i.text);
        return out;
    }
    const auto t = catalog_.columns.find(table.joined());
    if (t != catalog_.columns.end())
        for (const PgCatalog::Column& c : t->second)
            out.push_back(c.name);
    return out;
}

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
            return QStringLiteral("upper(session_user::text)");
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
    return out.join(u'.');
}

QString Emitter::decode(const Call& c) {
    if (c.args.size() < 3)
        throw PgError(ora::InvalidIdentifier, QStringLiteral("not enough arguments for DECODE"));
    const QString subject = expr(*c.args[0]);
    QString s = QStringLiteral("CASE");
    std::size_t i = 1;
    for (; i + 1 < c.args.size(); i += 2) {
        const Expr& search = *c.args[i];
        const bool nullSearch = search.kind == Expr::Kind::Literal &&
                                (search.as<Literal>().type == Literal::Type::Null ||
                                 (search.as<Literal>().type == Literal::Type::String &&
                                  search.as<Literal>().value.isEmpty()));
        const bool literal = search.kind == Expr::Kind::Literal;
        // DECODE matches NULL with NULL; a literal search value can use a plain comparison.
        if (nullSearch)
            s += QStringLiteral(" WHEN ") + subject + QStringLiteral(" IS NULL");
        else if (literal)
            s += QStringLiteral(" WHEN ") + subject + QStringLiteral(" = ") + expr(search);
        else
            s += QStringLiteral(" WHEN ") + subject + QStringLiteral(" IS NOT DISTINCT FROM ") +
                 expr(search);
        s += QStringLiteral(" THEN ") + expr(*c.args[i + 1]);
    }
    if (i < c.args.size())
        s += QStringLiteral(" ELSE ") + expr(*c.args[i]);
    return s + QStringLiteral(" END");
}

// Oracle's functions as korva_sql's (sql_functions.sql) or PostgreSQL's own where they agree.
// Each argument goes in as the type the function takes, through Oracle's implicit conversion
// (T text, N number, D date; '?' passes as it is, for functions that take several types).
struct FunctionRoute {
    const char* name;
    int minArgs;
    int maxArgs;
    const char* target;
    const char* argTypes;
};

const FunctionRoute kFunctionRoutes[] = {
    {"LPAD", 2, 3, "korva_sql.lpad", "TNT"},
    {"RPAD", 2, 3, "korva_sql.rpad", "TNT"},
    {"REPLACE", 2, 3, "korva_sql.replace", "TTT"},
    {"TRANSLATE", 3, 3, "korva_sql.translate", "TTT"},
    {"INSTR", 3, 4, "korva_sql.instr", "TTNN"},
    {"INITCAP", 1, 1, "pg_catalog.initcap", "T"},
    {"LTRIM", 1, 2, "korva_sql.ltrim", "TT"},
    {"RTRIM", 1, 2, "korva_sql.rtrim", "TT"},
    {"LENGTH", 1, 1, "pg_catalog.length", "T"},
    {"CHR", 1, 1, "korva_sql.chr", "N"},
    {"ASCII", 1, 1, "pg_catalog.ascii", "T"},
    {"UPPER", 1, 1, "pg_catalog.upper", "T"},
    {"LOWER", 1, 1, "pg_catalog.lower", "T"},
    {"SUBSTR", 2, 3, "korva_sql.substr", "TNN"},
    {"TO_CHAR", 1, 3, "korva_sql.to_char", "?TT"},
    {"TO_NUMBER", 1, 3, "korva_sql.to_number", "?TT"},
    {"TO_DATE", 1, 3, "korva_sql.to_date", "?TT"},
    {"ADD_MONTHS", 2, 2, "korva_sql.add_months", "DN"},
    {"LAST_DAY", 1, 1, "korva_sql.last_day", "D"},
    {"MONTHS_BETWEEN", 2, 2, "korva_sql.months_between", "DD"},
    {"NEXT_DAY", 2, 2, "korva_sql.next_day", "DT"},
    {"MOD", 2, 2, "korva_sql.mod", "NN"},
    {"ABS", 1, 1, "pg_catalog.abs", "N"},
    {"SIGN", 1, 1, "pg_catalog.sign", "N"},
    {"CEIL", 1, 1, "pg_catalog.ceil", "N"},
    {"FLOOR", 1, 1, "pg_catalog.floor", "N"},
    {"POWER", 2, 2, "pg_catalog.power", "NN"},
    {"NVL2", 3, 3, nullptr, "???"},
    {"CONCAT", 2, 2, nullptr, "??"},
    {"ROUND", 1, 2, nullptr, "??"},
    {"TRUNC", 1, 2, nullptr, "??"},
};

const FunctionRoute* functionRoute(const QString& fn) {
    for (const FunctionRoute& r : kFunctionRoutes)
        if (fn == QLatin1String(r.name))
            return &r;
    return nullptr;
}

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
    auto arg = [&](std::size_t i) { return expr(*c.args[i]); };
    if (fn == QLatin1String("NVL") && n == 2)
        // The second value takes the first's type, as Oracle converts it.
        return QStringLiteral("COALESCE(%1, %2)")
            .arg(arg(0), converted(*c.args[1], typeOf(*c.args[0])));
    if (fn == QLatin1String("DECODE"))
        return decode(c);
    if (fn == QLatin1String("TRIM")) {
        // TRIM([LEADING|TRAILING|BOTH] [c] FROM s): mode L, T or B; c NULL for a blank.
        const QString mode = c.trimSpec.isEmpty() ? QStringLiteral("B") : c.trimSpec.left(1);
        return QStringLiteral("korva_sql.trim('%1', %2, %3)")
            .arg(mode, n == 2 ? converted(*c.args[0], ValueType::Text) : QStringLiteral("NULL"),
                 converted(*c.args.back(), ValueType::Text));
    }
    if (fn == QLatin1String("GREATEST") || fn == QLatin1String("LEAST")) {
        // Compared as the first argument's type, the others converted to it; NULL when any
        // argument is (korva_sql.greatest / least).
        if (n < 1)
            throw PgError(ora::InvalidArgumentCount, QStringLiteral("invalid number of arguments"));
        const ValueType first = typeOf(*c.args[0]);
        QStringList args;
        for (const ExprPtr& a : c.args)
            args.push_back(converted(*a, first));
        return QStringLiteral("korva_sql.") + fn.toLower() + u'(' +
               args.join(QStringLiteral(", ")) + u')';
    }
    if (fn == QLatin1String("INSTR") && n == 2)
        return QStringLiteral("pg_catalog.strpos(%1, %2)")
            .arg(converted(*c.args[0], ValueType::Text), converted(*c.args[1], ValueType::Text));
    const FunctionRoute* route = functionRoute(fn);
    if (!route)
        return {};
    if (static_cast<int>(n) < route->minArgs || static_cast<int>(n) > route->maxArgs)
        throw PgError(ora::InvalidArgumentCount, QStringLiteral("invalid number of arguments"));
    if (fn == QLatin1String("NVL2"))
        return QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END")
            .arg(arg(0), arg(1), arg(2));
    if (fn == QLatin1String("CONCAT"))
        // CONCAT(a, b) is a || b.
        return QStringLiteral("NULLIF(CONCAT(%1, %2), '')")
            .arg(concatOperand(*c.args[0]), concatOperand(*c.args[1]));
    if (fn == QLatin1String("ROUND") || fn == QLatin1String("TRUNC")) {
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
    QStringList args;
    for (std::size_t i = 0; i < n; ++i) {
        const char t = route->argTypes[i];
        args.push_back(converted(*c.args[i], t == 'T'   ? ValueType::Text
                                             : t == 'N' ? ValueType::Number
                                             : t == 'D' ? ValueType::Date
                                                        : ValueType::Unknown));
    }
    return QLatin1String(route->target) + u'(' + args.join(QStringLiteral(", ")) + u')';
}

QString Emitter::listagg(const Call& c) {
    // LISTAGG(x, sep) WITHIN GROUP (ORDER BY k): string_agg of x as TO_CHAR writes it. As an
    // analytic function the order moves into the window, over the whole partition, since
    // PostgreSQL orders no aggregate's input inside a window; Oracle allows only PARTITION BY
    // there.
    if (c.args.empty() || c.args.size() > 2)
        throw PgError(ora::InvalidArgumentCount, QStringLiteral("invalid number of arguments"));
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

QString Emitter::call(const Call& c) {
    if (const QString s = summedText(c); !s.isEmpty())
        return s;
    if (c.name.parts.size() == 1 && !c.name.parts[0].quoted) {
        const QString fn = c.name.parts[0].text;
        if (fn == QLatin1String("LISTAGG") && c.withinGroup)
            return listagg(c);
        if (c.withinGroup)
            unimplemented(QStringLiteral("WITHIN GROUP"));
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
        throw PgError(ora::InvalidIdentifier,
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
    if (b.op == Binary::Op::Div) {
        // NUMBER division is never an integer division.
        const QString left = expr(*b.left);
        return QStringLiteral("CAST(") + left + QStringLiteral(" AS numeric) / ") +
               child(*b.right, Precedence::Unary);
    }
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

QString Emitter::selectBlock(Query& q) {
    // (+) becomes LEFT JOIN by the tree pass every back end shares; a mark it leaves is refused
    // where it is met.
    sql::rewriteOuterJoins(q);
    // A ROWNUM bound becomes the block's row limit; a grouped block is checked as Oracle checks
    // it (the server's own refusal would not be Oracle's error).
    sql::rewriteRownumLimit(q);
    sql::checkGrouping(q);
    return SqlWriter::selectBlock(q);
}

QString Emitter::selectItem(Query& block, std::size_t index) {
    const SelectItem& i = block.items[index];
    const auto target = fitItems_.find(i.expr.get());
    QString item = target != fitItems_.end() && !target->second.isEmpty()
                       ? fitted(*i.expr, fitTable_, Identifier{target->second, true, {}})
                       : expr(*i.expr);
    if (i.alias)
        item += alias(*i.alias);
    else if (i.expr->kind != Expr::Kind::Name && i.expr->kind != Expr::Kind::Star)
        // Oracle names an unaliased expression by its text.
        item += QStringLiteral(" AS ") + quoteIdentifier(toOracleText(*i.expr).left(63));
    return item;
}

QString Emitter::fromClause(Query& q) {
    const bool onlyDual = q.from.size() == 1 && q.from[0]->kind == TableRef::Kind::Table &&
                          q.from[0]->table.joined() == QLatin1String("DUAL") && !q.from[0]->alias;
    return onlyDual ? QString() : SqlWriter::fromClause(q);
}

QString Emitter::rowLimit(Query& q) {
    // The server takes an operator expression here only in parentheses.
    QString s;
    if (q.offset)
        s += QStringLiteral(" OFFSET ") + child(*q.offset, Precedence::Primary) +
             QStringLiteral(" ROWS");
    if (q.fetchFirst)
        s += QStringLiteral(" FETCH FIRST ") + child(*q.fetchFirst, Precedence::Primary) +
             QStringLiteral(" ROWS ONLY");
    return s;
}

QString Emitter::tableRef(const TableRef& t) {
    switch (t.kind) {
    case TableRef::Kind::Table:
        if (t.table.joined() == QLatin1String("DUAL") ||
            t.table.joined() == QLatin1String("SYS.DUAL"))
            return QStringLiteral("(SELECT 'X'::varchar AS \"DUMMY\") AS ") +
                   (t.alias ? ident(*t.alias) : QStringLiteral("\"DUAL\""));
        break;
    case TableRef::Kind::Subquery:
        // PostgreSQL wants a name for every sub-query in FROM.
        return u'(' + query(*t.query) + QStringLiteral(") AS ") +
               (t.alias ? ident(*t.alias)
                        : quoteIdentifier(QStringLiteral("SUBQUERY_%1").arg(++subqueryAliases_)));
    case TableRef::Kind::Join:
        break;
    }
    return SqlWriter::tableRef(t);
}

QString Emitter::insert(const InsertStatement& s) {
    QString t = QStringLiteral("INSERT INTO ") + tableName(s.table);
    if (s.alias)
        t += alias(*s.alias);
    if (!s.columns.empty())
        t += u' ' + idents(s.columns);
    const QString table = s.table.joined();
    const QStringList targets = targetColumns(s.table, s.columns);
    auto fit = [&](const Expr& value, qsizetype k) {
        return k < targets.size() ? fitted(value, table, Identifier{targets[k], true, {}})
                                  : expr(value);
    };
    if (s.query) {
        // The rows of a plain SELECT are fitted item by item.
        Query& q = *s.query;
        if (!q.isSetOperation() && q.with.empty()) {
            for (std::size_t k = 0; k < q.items.size(); ++k)
                if (q.items[k].expr->kind != Expr::Kind::Star)
                    fitItems_[q.items[k].expr.get()] = targets.value(static_cast<qsizetype>(k));
            fitTable_ = table;
        }
        t += u' ' + query(q);
        fitItems_.clear();
    } else {
        QStringList values;
        for (std::size_t k = 0; k < s.values.size(); ++k)
            values.push_back(fit(*s.values[k], static_cast<qsizetype>(k)));
        t += QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + u')';
    }
    return t;
}

QString Emitter::assignment(const UpdateStatement& s, const UpdateStatement::Assignment& a) {
    // The target column takes no qualifier here.
    return ident(a.column.parts.back()) + QStringLiteral(" = ") +
           fitted(*a.value, s.table.joined(), a.column.parts.back());
}

QString Emitter::constraintName(const std::optional<Identifier>& name, bool primaryKey,
                                bool uniqueKey) {
    if (name || !(primaryKey || uniqueKey))
        return SqlWriter::constraintName(name, primaryKey, uniqueKey);
    // A key without a name is named as the embedded engine names it, SYS_C_<TABLE>_PK or _UK
    // (a further unique key _UK2, ...), so that ORA-00001 names the same object on both.
    const QString key =
        primaryKey
            ? QStringLiteral("SYS_C_%1_PK").arg(keyTable_)
            : QStringLiteral("SYS_C_%1_UK%2")
                  .arg(keyTable_, ++uniqueKeys_ > 1 ? QString::number(uniqueKeys_) : QString());
    return QStringLiteral("CONSTRAINT ") + quoteIdentifier(key) + u' ';
}

void Emitter::statementInto(const Statement& st, PgStatement& out) {
    switch (st.kind) {
    case Statement::Kind::Select:
        out.commands.push_back(command(query(*st.as<SelectStatement>().query)));
        return;
    case Statement::Kind::Insert:
        out.commands.push_back(command(insert(st.as<InsertStatement>())));
        return;
    case Statement::Kind::Update:
        out.commands.push_back(command(update(st.as<UpdateStatement>())));
        return;
    case Statement::Kind::Delete:
        out.commands.push_back(command(remove(st.as<DeleteStatement>())));
        return;
    case Statement::Kind::Block:
        out.block = true;
        for (const StatementPtr& s : st.as<BlockStatement>().statements)
            statementInto(*s, out);
        return;
    case Statement::Kind::Call: {
        const auto& c = st.as<CallStatement>();
        auto f = functionName(c.name, true);
        if (!f)
            throw PgError(ora::InvalidIdentifier,
                          QStringLiteral("identifier '%1' must be declared").arg(c.name.joined()));
        out.commands.push_back(
            command(QStringLiteral("SELECT ") + *f + u'(' + list(c.args) + u')'));
        return;
    }
    case Statement::Kind::Null:
    case Statement::Kind::Transaction:
    case Statement::Kind::Ignored:
        // Every statement commits by itself; GRANT, REVOKE and COMMENT are not kept.
        return;
    case Statement::Kind::CreateTable: {
        const auto& s = st.as<CreateTableStatement>();
        // Rows that vanish at every commit would vanish after each statement here.
        if (s.globalTemporary && s.onCommit != CreateTableStatement::OnCommit::PreserveRows)
            unimplemented(QStringLiteral("temporary table without ON COMMIT PRESERVE ROWS"));
        out.changesCatalog = true;
        createSchemaOf(s.name, out);
        keyTable_ = s.name.parts.back().text;
        uniqueKeys_ = 0;
        const QString definition = tableElements(s);
        if (!s.globalTemporary) {
            out.commands.push_back(
                command(QStringLiteral("CREATE TABLE ") + tableName(s.name) + u' ' + definition));
            return;
        }
        // A session-private table: its definition is kept, and every session makes its own.
        const QString name = s.name.joined();
        out.commands.push_back(command(
            QStringLiteral(
                "INSERT INTO %1.temporary_table (table_name, definition) VALUES (%2, %3) "
                "ON CONFLICT (table_name) DO UPDATE SET definition = EXCLUDED.definition")
                .arg(QLatin1String(supportSchema), quotedText(name), quotedText(definition))));
        out.commands.push_back(command(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") +
                                       quoteIdentifier(name) + u' ' + definition));
        return;
    }
    case Statement::Kind::CreateIndex: {
        const auto& s = st.as<CreateIndexStatement>();
        out.changesCatalog = true;
        out.commands.push_back(
            command(createIndexText(s, ident(s.name.parts.back()), tableName(s.table), true)));
        return;
    }
    case Statement::Kind::CreateView: {
        const auto& s = st.as<CreateViewStatement>();
        out.changesCatalog = true;
        createSchemaOf(s.name, out);
        const QString columns = s.columns.empty() ? QString() : u' ' + idents(s.columns);
        out.commands.push_back(command(QStringLiteral("CREATE ") +
                                       (s.orReplace ? QStringLiteral("OR REPLACE ") : QString()) +
                                       QStringLiteral("VIEW ") + tableName(s.name) + columns +
                                       QStringLiteral(" AS ") + query(*s.query)));
        return;
    }
    case Statement::Kind::Drop: {
        const auto& s = st.as<DropStatement>();
        out.changesCatalog = true;
        if (s.what == QLatin1String("SEQUENCE")) {
            // ORA-02289 rather than the server's "relation does not exist".
            out.commands.push_back(
                command(QStringLiteral("CALL %1.drop_sequence(%2)")
                            .arg(QLatin1String(supportSchema), quotedText(dottedName(s.name)))));
            return;
        }
        const QString what =
            s.what == QLatin1String("INDEX") ? dottedName(s.name) : tableName(s.name);
        out.commands.push_back(command(QStringLiteral("DROP ") + s.what + u' ' + what +
                                       (s.cascade ? QStringLiteral(" CASCADE") : QString())));
        return;
    }
    case Statement::Kind::Truncate:
        out.commands.push_back(command(QStringLiteral("TRUNCATE TABLE ") +
                                       tableName(st.as<TruncateStatement>().table)));
        return;
    case Statement::Kind::Account:
    case Statement::Kind::AlterSession:
    case Statement::Kind::SetRole:
        unimplemented(QStringLiteral("session statement inside a block"));
    case Statement::Kind::CreateSequence: {
        // A name a table or another sequence has is ORA-00955, as the server's relations share
        // one namespace per schema as Oracle's objects do.
        const auto& s = st.as<CreateSequenceStatement>();
        out.changesCatalog = true;
        createSchemaOf(s.name, out);
        QString t = QStringLiteral("CREATE SEQUENCE ") + dottedName(s.name);
        if (s.incrementBy)
            t += QStringLiteral(" INCREMENT BY ") + *s.incrementBy;
        if (s.startWith)
            t += QStringLiteral(" START WITH ") + *s.startWith;
        out.commands.push_back(command(t));
        return;
    }
    }
}

PgStatement Emitter::statement(const Statement& s) {
    PgStatement out;
    statementInto(s, out);
    return out;
}

} // namespace

PgStatement emitPostgres(Statement& statement, const PgCatalog& catalog) {
    return Emitter(catalog).statement(statement);
}

} // namespace korva::suitedb::postgres

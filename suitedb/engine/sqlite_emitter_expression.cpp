// The SQLite emitter's expressions: names, binds, functions, Oracle's arithmetic and || rules.
#include "suitedb/engine/sqlite_emitter.h"

#include "platform/rtl/text.h"
#include "suitedb/engine/decimal.h"
#include "suitedb/engine/oracle_values.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/sql/grouping.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace korva::suitedb::detail {

using namespace sql;

namespace {

// Oracle functions whose SQLite namesake behaves differently, or that SQLite lacks.
const QHash<QString, QString>& renamedFunctions() {
    static const QHash<QString, QString> map = {
        {QStringLiteral("ROUND"), QStringLiteral("KORVA_ROUND")},
        {QStringLiteral("TRUNC"), QStringLiteral("KORVA_TRUNC")},
        {QStringLiteral("SUBSTR"), QStringLiteral("KORVA_SUBSTR")},
        {QStringLiteral("INSTR"), QStringLiteral("KORVA_INSTR")},
        {QStringLiteral("UPPER"), QStringLiteral("KORVA_UPPER")},
        {QStringLiteral("LOWER"), QStringLiteral("KORVA_LOWER")},
        {QStringLiteral("TO_CHAR"), QStringLiteral("KORVA_TO_CHAR")},
        {QStringLiteral("TO_DATE"), QStringLiteral("KORVA_TO_DATE")},
        {QStringLiteral("TO_NUMBER"), QStringLiteral("KORVA_TO_NUMBER")},
        {QStringLiteral("ADD_MONTHS"), QStringLiteral("KORVA_ADD_MONTHS")},
        {QStringLiteral("LAST_DAY"), QStringLiteral("KORVA_LAST_DAY")},
        {QStringLiteral("MOD"), QStringLiteral("KORVA_MOD")},
        {QStringLiteral("REMAINDER"), QStringLiteral("KORVA_REMAINDER")},
        {QStringLiteral("BITAND"), QStringLiteral("KORVA_BITAND")},
        {QStringLiteral("ABS"), QStringLiteral("KORVA_ABS")},
        {QStringLiteral("SIGN"), QStringLiteral("KORVA_SIGN")},
        {QStringLiteral("CEIL"), QStringLiteral("KORVA_CEIL")},
        {QStringLiteral("FLOOR"), QStringLiteral("KORVA_FLOOR")},
        {QStringLiteral("POWER"), QStringLiteral("KORVA_POWER")},
        {QStringLiteral("EXP"), QStringLiteral("KORVA_EXP")},
        {QStringLiteral("GREATEST"), QStringLiteral("KORVA_GREATEST")},
        {QStringLiteral("LEAST"), QStringLiteral("KORVA_LEAST")},
        {QStringLiteral("LPAD"), QStringLiteral("KORVA_LPAD")},
        {QStringLiteral("RPAD"), QStringLiteral("KORVA_RPAD")},
        {QStringLiteral("REPLACE"), QStringLiteral("KORVA_REPLACE")},
        {QStringLiteral("TRANSLATE"), QStringLiteral("KORVA_TRANSLATE")},
        {QStringLiteral("REGEXP_LIKE"), QStringLiteral("KORVA_REGEXP_LIKE")},
        {QStringLiteral("REGEXP_COUNT"), QStringLiteral("KORVA_REGEXP_COUNT")},
        {QStringLiteral("REGEXP_INSTR"), QStringLiteral("KORVA_REGEXP_INSTR")},
        {QStringLiteral("REGEXP_SUBSTR"), QStringLiteral("KORVA_REGEXP_SUBSTR")},
        {QStringLiteral("REGEXP_REPLACE"), QStringLiteral("KORVA_REGEXP_REPLACE")},
        {QStringLiteral("INITCAP"), QStringLiteral("KORVA_INITCAP")},
        {QStringLiteral("LTRIM"), QStringLiteral("KORVA_LTRIM")},
        {QStringLiteral("RTRIM"), QStringLiteral("KORVA_RTRIM")},
        {QStringLiteral("CONCAT"), QStringLiteral("KORVA_CONCAT")},
        {QStringLiteral("LENGTH"), QStringLiteral("KORVA_LENGTH")},
        {QStringLiteral("CHR"), QStringLiteral("KORVA_CHR")},
        {QStringLiteral("ASCII"), QStringLiteral("KORVA_ASCII")},
        {QStringLiteral("MONTHS_BETWEEN"), QStringLiteral("KORVA_MONTHS_BETWEEN")},
        {QStringLiteral("NEXT_DAY"), QStringLiteral("KORVA_NEXT_DAY")},
        {QStringLiteral("SUM"), QStringLiteral("KORVA_SUM")},
        {QStringLiteral("AVG"), QStringLiteral("KORVA_AVG")},
    };
    return map;
}

// The engine's number functions that read every argument exactly (each has an _EXACT form).
const QSet<QString>& exactOnEveryArgument() {
    static const QSet<QString> names = {
        QStringLiteral("KORVA_MOD"),    QStringLiteral("KORVA_REMAINDER"),
        QStringLiteral("KORVA_BITAND"), QStringLiteral("KORVA_POWER"),
        QStringLiteral("KORVA_ABS"),    QStringLiteral("KORVA_SIGN"),
        QStringLiteral("KORVA_CEIL"),   QStringLiteral("KORVA_FLOOR"),
    };
    return names;
}

// Pseudo-columns and functions without parentheses that name constructs the engine does not run.
const QHash<QString, QString>& unsupportedNames() {
    static const QHash<QString, QString> map = {
        {QStringLiteral("ROWNUM"), QStringLiteral("ROWNUM")},
        {QStringLiteral("SYSTIMESTAMP"), QStringLiteral("SYSTIMESTAMP")},
        {QStringLiteral("LEVEL"), QStringLiteral("CONNECT BY")},
    };
    return map;
}

void concatOperands(const Expr& e, std::vector<const Expr*>& out) {
    if (e.kind == Expr::Kind::Binary && e.as<Binary>().op == Binary::Op::Concat) {
        concatOperands(*e.as<Binary>().left, out);
        concatOperands(*e.as<Binary>().right, out);
        return;
    }
    out.push_back(&e);
}

} // namespace

void refuseAt(const QString& construct, Position at) {
    throw ParseError(OraError::Unimplemented,
                     QStringLiteral("unimplemented feature: %1").arg(construct), at, QString());
}

QString SqliteEmitter::bind(const BindRef& b) {
    auto idx = tr_.bindNames.indexOf(b.name);
    if (idx < 0) {
        tr_.bindNames.push_back(b.name);
        idx = tr_.bindNames.size() - 1;
    }
    return QStringLiteral("?%1").arg(idx + 1);
}

Precedence SqliteEmitter::writtenPrecedence(const Expr& e) const {
    // Arithmetic and || come out as calls or in parentheses of their own.
    const Precedence p = e.precedence();
    return e.kind == Expr::Kind::Binary && p >= Precedence::Additive ? Precedence::Primary : p;
}

QString SqliteEmitter::literal(const Literal& l) {
    if (l.type == Literal::Type::String && l.value.isEmpty())
        return QStringLiteral("NULL"); // '' is NULL
    if (l.type == Literal::Type::Date)
        return QStringLiteral("KORVA_TO_DATE(%1)").arg(quotedText(l.value));
    if (l.type == Literal::Type::Number && handsExact(l))
        if (QString bytes = exactLiteral(l.value); !bytes.isEmpty())
            return bytes;
    return SqlWriter::literal(l);
}

QString SqliteEmitter::exactLiteral(const QString& number) {
    // SQLite reads a literal into an INTEGER or a REAL: one whose digits neither holds goes to
    // the function that reads it as its exact bytes.
    const std::optional<Decimal> d = Decimal::parse(number.toStdString());
    if (!d || d->toInt64() || d->magnitude() >= kNumberMagnitude ||
        Decimal::fromDouble(d->toDouble()).compare(*d) == 0)
        return {};
    const std::string bytes = d->encoded();
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex()));
}

QString SqliteEmitter::unary(const Unary& u) {
    // A negative literal such a REAL cannot hold goes as its exact bytes as well: SQLite's
    // minus would read the bytes of the positive one as a number.
    if (u.op == Unary::Op::Minus && handsExact(u) && u.operand->kind == Expr::Kind::Literal &&
        u.operand->as<Literal>().type == Literal::Type::Number)
        if (QString bytes = exactLiteral(u'-' + u.operand->as<Literal>().value); !bytes.isEmpty())
            return bytes;
    return SqlWriter::unary(u);
}

QString SqliteEmitter::catalogCall(const QString& fullName, const ExprList* args, Position) {
    const ServerCatalog::Entry* entry = ctx_.catalog ? ctx_.catalog->find(fullName) : nullptr;
    if (!entry)
        return QString();
    allowedInSchema(fullName, true);
    const QString last = fullName.section(u'.', -1);
    if (entry->isProcedure)
        throw ServerError(
            OraError::PlsCallFailed,
            QStringLiteral("PLS-221: '%1' is not a procedure or is undefined").arg(last));
    const int count = args ? static_cast<int>(args->size()) : 0;
    if (entry->arity != ServerCatalog::AnyArity && count != entry->arity)
        throw ServerError(
            OraError::PlsCallFailed,
            QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'")
                .arg(last));
    if (!tr_.calledObjects.contains(entry->name))
        tr_.calledObjects.push_back(entry->name);
    useCatalogEntry(entry->name);
    return sqliteName(entry->name) + u'(' + (args ? list(*args) : QString()) + u')';
}

void SqliteEmitter::useCatalogEntry(const QString& name) {
    if (const QString object = executedObject(name); !object.isEmpty())
        use(object, "EXECUTE");
}

QString SqliteEmitter::name(const NameRef& n) {
    // In a grouping set's branch a grouped column outside the set is NULL, as in the rows
    // ROLLUP and CUBE add; inside an aggregate it is the rows' value.
    if (aggregateDepth_ == 0)
        if (const Expr* g = groupedColumn(n); g && !inBranchSet(*g))
            return QStringLiteral("NULL");
    if (n.outerJoin)
        throw ParseError(OraError::Unimplemented,
                         QStringLiteral("unimplemented feature: (+) outside the WHERE clause of a "
                                        "SELECT"),
                         n.pos, QStringLiteral("(+)"));
    const auto& parts = n.name.parts;
    if (parts.size() > 1 && (parts.back().is("NEXTVAL") || parts.back().is("CURRVAL"))) {
        // A sequence in a table's definition would be taken for whoever writes the row.
        if (schemaExpressions_ > 0)
            throw ServerError(OraError::SequenceNotAllowed,
                              QStringLiteral("sequence number not allowed here"));
        QStringList sequence;
        for (std::size_t k = 0; k + 1 < parts.size(); ++k)
            sequence.push_back(parts[k].text);
        return QStringLiteral("KORVA_%1(%2)")
            .arg(parts.back().text, quotedText(sequence.join(u'.')));
    }
    if (parts.size() > 1)
        if (QString c = catalogCall(n.name.joined(), nullptr, n.pos); !c.isEmpty())
            return c;
    if (parts.size() == 1) {
        const Identifier& id = parts[0];
        if (id.is("SYSDATE"))
            return QStringLiteral("KORVA_SYSDATE()");
        if (id.is("ROWNUM") && inSelectList())
            return QStringLiteral("ROW_NUMBER() OVER ()");
        if (!id.quoted)
            if (auto it = unsupportedNames().find(id.text); it != unsupportedNames().end())
                refuseAt(it.value(), n.pos);
        return ident(id);
    }
    QStringList out;
    std::size_t k = 0;
    if (!parts[0].quoted && isSchema(parts[0].text)) {
        out.push_back(parts[0].text + QStringLiteral("__") + parts[1].text);
        k = 2;
    }
    for (; k < parts.size(); ++k)
        out.push_back(ident(parts[k]));
    return out.join(u'.');
}

QString SqliteEmitter::keep(const Call& c) {
    // KORVA_KEEP(function, directions, value, key...), the keys ordered so that the rows kept
    // come first: LAST reverses each key and where its NULLs go.
    const QString f = c.name.parts[0].text;
    const bool star = c.args[0]->kind == Expr::Kind::Star;
    QStringList keys;
    const QString directions = keyDirections(c.keep->orderBy, c.keep->last, keys);
    QString s =
        QStringLiteral("KORVA_KEEP('%1', '%2', %3, %4)")
            .arg(star ? QStringLiteral("COUNT*") : f, directions,
                 star ? QStringLiteral("NULL") : expr(*c.args[0]), keys.join(QStringLiteral(", ")));
    if (c.over) // over a whole partition (the analysis allows no ORDER BY)
        s += QStringLiteral(" OVER (") + window(*c.over) + u')';
    // A COUNT of no row is 0.
    return f == QLatin1String("COUNT") ? QStringLiteral("COALESCE(%1, 0)").arg(s) : s;
}

QString SqliteEmitter::keyDirections(const std::vector<OrderItem>& items, bool reversed,
                                     QStringList& keys) {
    // Two letters a key, as KORVA_LISTAGG and KORVA_KEEP read them: A/D, then F/L for NULLs.
    QString directions;
    for (const OrderItem& o : items) {
        directions += QLatin1String(o.descending != reversed ? "D" : "A") +
                      QLatin1String(o.nullsFirst() != reversed ? "F" : "L");
        keys.push_back(expr(*o.expr));
    }
    return directions;
}

QString SqliteEmitter::call(const Call& c) {
    if (c.name.parts.size() == 1 && c.name.parts[0].is("GROUPING") && c.args.size() == 1) {
        // 1 in the rows where the column is rolled up (outside the grouping set), else 0.
        const Expr* g =
            c.args[0]->kind == Expr::Kind::Name ? groupedColumn(c.args[0]->as<NameRef>()) : nullptr;
        return g && !inBranchSet(*g) ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (!isAggregate(c)) // an analytic function (KEEP's too) or a scalar one
        return c.keep ? keep(c) : plainCall(c);
    ++aggregateDepth_;
    QString s = c.keep ? keep(c) : plainCall(c);
    --aggregateDepth_;
    return s;
}

QString SqliteEmitter::plainCall(const Call& c) {
    const QString fullName = c.name.joined();
    if (QString s = catalogCall(fullName, &c.args, c.pos); !s.isEmpty())
        return s;
    if (c.name.parts.size() > 1) {
        QStringList quoted;
        for (const Identifier& p : c.name.parts)
            quoted.push_back(p.text);
        throw ServerError(
            OraError::InvalidIdentifier,
            QStringLiteral("\"%1\": invalid identifier").arg(quoted.join(QStringLiteral("\".\""))));
    }
    const Identifier& id = c.name.parts[0];
    // A server object by its SQLite name is no built-in function either.
    allowedInSchema(id.text.toUpper(), false);
    QString fn = ident(id);
    if (!id.quoted) {
        if (id.text == QLatin1String("DECODE"))
            return decode(c);
        if (id.text == QLatin1String("NVL") && c.args.size() == 2)
            return nvl(c);
        if (id.text == QLatin1String("NVL2") && c.args.size() == 3)
            return nvl2(c);
        if (id.text == QLatin1String("TRIM")) {
            // KORVA_TRIM(mode, set, value): mode L, T or B; set NULL for blanks.
            const QString mode =
                c.leadingWord.isEmpty() ? QStringLiteral("B") : c.leadingWord.left(1);
            return QStringLiteral("KORVA_TRIM('%1', %2, %3)")
                .arg(mode, c.args.size() == 2 ? expr(*c.args[0]) : QStringLiteral("NULL"),
                     expr(*c.args.back()));
        }
        if (id.text == QLatin1String("EXTRACT")) {
            // YEAR, MONTH or DAY (the analysis refuses other fields) of the DATE.
            const char* part = c.leadingWord == QLatin1String("YEAR")    ? "%Y"
                               : c.leadingWord == QLatin1String("MONTH") ? "%m"
                                                                         : "%d";
            return QStringLiteral("CAST(strftime('%1', KORVA_TO_DATE(%2)) AS INTEGER)")
                .arg(QLatin1String(part), expr(*c.args[0]));
        }
        if (id.text == QLatin1String("LISTAGG") && c.withinGroup)
            return listagg(c);
        if (auto it = renamedFunctions().find(id.text); it != renamedFunctions().end())
            fn = it.value();
        // The number functions that read their first argument (or every one) exactly, and
        // hand their result on exactly to one that does.
        const bool oneNumber = c.args.size() == 1 && !c.distinct;
        const bool readsAll = !c.distinct && exactOnEveryArgument().contains(fn);
        const bool exactReader =
            readsAll ||
            (!c.args.empty() && !c.distinct &&
             (fn == QLatin1String("KORVA_ROUND") || fn == QLatin1String("KORVA_TRUNC"))) ||
            (oneNumber && (fn == QLatin1String("KORVA_SUM") || fn == QLatin1String("KORVA_AVG") ||
                           fn == QLatin1String("KORVA_TO_NUMBER"))) ||
            (!c.args.empty() && fn == QLatin1String("KORVA_TO_CHAR") &&
             typeOf(*c.args[0]) == ValueType::Number);
        if (exactReader) {
            for (std::size_t k = 0; k < (readsAll ? c.args.size() : 1); ++k)
                exactOperands_.insert(c.args[k].get());
            if (handsExact(c) && fn != QLatin1String("KORVA_TO_CHAR"))
                fn += QStringLiteral("_EXACT");
        }
    }
    if (c.withinGroup)
        refuseAt(QStringLiteral("WITHIN GROUP"), c.pos);
    return callText(fn, c);
}

QString SqliteEmitter::listagg(const Call& c) {
    // KORVA_LISTAGG(value, separator, directions, key...): two letters a key, A/D then F/L.
    QStringList keys;
    const QString directions = keyDirections(*c.withinGroup, false, keys);
    QString s = QStringLiteral("KORVA_LISTAGG(%1, %2, '%3'")
                    .arg(c.args.empty() ? QStringLiteral("NULL") : expr(*c.args[0]),
                         c.args.size() > 1 ? expr(*c.args[1]) : QStringLiteral("NULL"), directions);
    for (const QString& k : keys)
        s += QStringLiteral(", ") + k;
    s += u')';
    if (c.over)
        s += QStringLiteral(" OVER (") + window(*c.over) + u')';
    return s;
}

QString SqliteEmitter::arithmetic(const Binary& b) {
    // Every + and - looks at its values (dates); * and / are exact NUMBER arithmetic.
    const ValueType l = typeOf(*b.left);
    const ValueType r = typeOf(*b.right);
    if (b.op == Binary::Op::Add && l == ValueType::Date && r == ValueType::Date)
        throw ParseError(OraError::DateAddDate, QStringLiteral("date + date not allowed"),
                         b.right->pos, QString());
    if (b.op == Binary::Op::Sub && l == ValueType::Number && r == ValueType::Date)
        throw ParseError(OraError::InconsistentDatatypes,
                         QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"),
                         b.right->pos, QString());
    const char* fn = b.op == Binary::Op::Add   ? "KORVA_DATE_ADD"
                     : b.op == Binary::Op::Sub ? "KORVA_DATE_SUB"
                     : b.op == Binary::Op::Mul ? "KORVA_NUM_MUL"
                                               : "KORVA_NUM_DIV";
    return QLatin1String(fn) + (handsExact(b) ? QStringLiteral("_EXACT(") : QStringLiteral("(")) +
           exactOperand(*b.left) + QStringLiteral(", ") + exactOperand(*b.right) + u')';
}

QString SqliteEmitter::exactOperand(const Expr& e) {
    exactOperands_.insert(&e);
    return expr(e);
}

QString SqliteEmitter::subquery(const Query& q) {
    // SQLite takes the first row of a scalar sub-query, or of one a row is compared with; Oracle
    // refuses a second one (ORA-01427).
    // A block of aggregates without GROUP BY has one row: it stays as it is.
    if (!q.isSetOperation() && q.groupBy.empty() && !q.items.empty() &&
        std::all_of(q.items.begin(), q.items.end(), [](const SelectItem& i) {
            return i.expr->kind == Expr::Kind::Call && isAggregate(i.expr->as<Call>());
        }))
        return u'(' + query(q) + u')';
    const Query* first = &q;
    while (first->isSetOperation())
        first = first->left.get();
    if (first->items.empty() ||
        std::any_of(first->items.begin(), first->items.end(),
                    [](const SelectItem& i) { return i.expr->kind == Expr::Kind::Star; }))
        return u'(' + query(q) + u')';
    const Query* outer = std::exchange(scalarBlock_, first);
    const QString inner = query(q);
    scalarBlock_ = outer;
    QStringList values;
    for (std::size_t k = 1; k <= first->items.size(); ++k)
        values.push_back(QStringLiteral("KORVA_SCALAR(KORVA_VALUE%1)").arg(k));
    return QStringLiteral("(SELECT %1 FROM (%2))").arg(values.join(QStringLiteral(", ")), inner);
}

QString SqliteEmitter::concatenation(const Binary& b) {
    // Oracle's || skips NULLs and gives NULL only for an empty result; a number or a date joins
    // as TO_CHAR writes it under the session's NLS.
    std::vector<const Expr*> operands;
    concatOperands(b, operands);
    QStringList parts;
    for (const Expr* e : operands) {
        const QString operand =
            typeOf(*e) == ValueType::Number ? exactOperand(*e) : expr(*e); // every digit
        parts.push_back(typeOf(*e) == ValueType::Text
                            ? QStringLiteral("IFNULL(%1, '')").arg(operand)
                            : QStringLiteral("IFNULL(KORVA_TO_CHAR(%1), '')").arg(operand));
    }
    return QStringLiteral("NULLIF(%1, '')").arg(parts.join(QStringLiteral(" || ")));
}

QString SqliteEmitter::binary(const Binary& b) {
    switch (b.op) {
    case Binary::Op::Add:
    case Binary::Op::Sub:
    case Binary::Op::Mul:
    case Binary::Op::Div:
        return arithmetic(b);
    case Binary::Op::Concat:
        return concatenation(b);
    default:
        return SqlWriter::binary(b);
    }
}

QString SqliteEmitter::typeName(const TypeName& t) {
    // SQLite keeps the declared type as written, without CHAR/BYTE length semantics.
    QString s = t.name;
    if (!t.arguments.empty())
        s += u'(' + QStringList(t.arguments.begin(), t.arguments.end()).join(u',') + u')';
    return s;
}

QString SqliteEmitter::nulls(const OrderItem& item) {
    // Oracle's placement: NULLs last ascending, first descending, unless written.
    return item.nullsFirst() ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
}

const SqliteEmitter::Columns& SqliteEmitter::sqliteColumns(const QString& sqliteTable) const {
    auto it = columnCache_.find(sqliteTable);
    if (it == columnCache_.end())
        it = columnCache_.insert(sqliteTable, ctx_.columns ? ctx_.columns(sqliteTable) : Columns{});
    return it.value();
}

QString SqliteEmitter::declaredType(const QString& sqliteTable, const QString& column) const {
    QString type;
    for (const auto& c : sqliteColumns(sqliteTable))
        if (rtl::sameText(c.first, column))
            type = c.second;
    return type;
}

// Oracle compares a text with a NUMBER as numbers, so a text that is not one fails with
// ORA-01722, and a text with a DATE as dates read under the session's date format; SQLite
// would quietly compare the texts and give a wrong answer.
QString SqliteEmitter::compared(const Expr& operand, ValueType other, const QString& text) {
    if (other == ValueType::Number && typeOf(operand) == ValueType::Text)
        return QStringLiteral("KORVA_TO_NUMBER(") + text + u')';
    if (other == ValueType::Date && typeOf(operand) == ValueType::Text)
        return QStringLiteral("KORVA_TO_DATE(") + text + u')';
    return text;
}

QString SqliteEmitter::converted(const Expr& e, ValueType to) {
    const QString text = expr(e);
    const ValueType from = typeOf(e);
    if (to == ValueType::Text && (from == ValueType::Number || from == ValueType::Date))
        return QStringLiteral("KORVA_TO_CHAR(") + text + u')';
    return compared(e, to, text);
}

QString SqliteEmitter::likeValue(const Expr& value, const QString& text) {
    // LIKE compares texts: a NUMBER is written as TO_CHAR writes it (0.1 as ".1").
    if (typeOf(value) == ValueType::Number)
        return QStringLiteral("KORVA_TO_CHAR(") + text + u')';
    return text;
}

} // namespace korva::suitedb::detail

// The SQLite emitter's expressions: names, binds, functions, Oracle's arithmetic and || rules.
#include "suitedb/engine/sqlite_emitter.h"

#include "platform/rtl/text.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/sql/grouping.h"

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
        {QStringLiteral("NVL"), QStringLiteral("IFNULL")},
        {QStringLiteral("GREATEST"), QStringLiteral("KORVA_GREATEST")},
        {QStringLiteral("LEAST"), QStringLiteral("KORVA_LEAST")},
        {QStringLiteral("LPAD"), QStringLiteral("KORVA_LPAD")},
        {QStringLiteral("RPAD"), QStringLiteral("KORVA_RPAD")},
        {QStringLiteral("REPLACE"), QStringLiteral("KORVA_REPLACE")},
        {QStringLiteral("TRANSLATE"), QStringLiteral("KORVA_TRANSLATE")},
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

// Pseudo-columns and functions without parentheses that name constructs the engine does not run.
const QHash<QString, QString>& unsupportedNames() {
    static const QHash<QString, QString> map = {
        {QStringLiteral("ROWNUM"), QStringLiteral("ROWNUM")},
        {QStringLiteral("SYSTIMESTAMP"), QStringLiteral("SYSTIMESTAMP")},
        {QStringLiteral("LEVEL"), QStringLiteral("CONNECT BY")},
    };
    return map;
}

QString quotedText(const QString& s) {
    return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
}

void concatOperands(Expr& e, std::vector<Expr*>& out) {
    if (e.kind == Expr::Kind::Binary && e.as<Binary>().op == Binary::Op::Concat) {
        concatOperands(*e.as<Binary>().left, out);
        concatOperands(*e.as<Binary>().right, out);
        return;
    }
    out.push_back(&e);
}

} // namespace

QString sqliteIdent(const Identifier& id) {
    return id.quoted ? u'"' + QString(id.text).replace(u'"', QStringLiteral("\"\"")) + u'"'
                     : id.text;
}

QString sqliteIdents(const std::vector<Identifier>& ids) {
    QStringList parts;
    for (const Identifier& p : ids)
        parts.push_back(sqliteIdent(p));
    return u'(' + parts.join(QStringLiteral(", ")) + u')';
}

void refuseAt(const QString& construct, Position at) {
    throw ParseError(OraError::Unimplemented,
                     QStringLiteral("unimplemented feature: %1").arg(construct), at, QString());
}

QString SqliteEmitter::bindRef(const QString& name) {
    auto idx = tr_.bindNames.indexOf(name);
    if (idx < 0) {
        tr_.bindNames.push_back(name);
        idx = tr_.bindNames.size() - 1;
    }
    return QStringLiteral("?%1").arg(idx + 1);
}

QString SqliteEmitter::child(Expr& e, Precedence minimum) {
    const QString s = expr(e);
    // Arithmetic and || come out as calls or in parentheses of their own.
    const bool own = e.kind == Expr::Kind::Binary && e.precedence() >= Precedence::Additive;
    return !own && e.precedence() < minimum ? u'(' + s + u')' : s;
}

QString SqliteEmitter::list(ExprList& l) {
    QStringList parts;
    for (ExprPtr& e : l)
        parts.push_back(expr(*e));
    return parts.join(QStringLiteral(", "));
}

QString SqliteEmitter::literal(const Literal& l) {
    switch (l.type) {
    case Literal::Type::Number:
        return l.value;
    case Literal::Type::String:
        return l.value.isEmpty() ? QStringLiteral("NULL") : quotedText(l.value); // '' is NULL
    case Literal::Type::Null:
        return QStringLiteral("NULL");
    case Literal::Type::Date:
        return QStringLiteral("KORVA_TO_DATE(%1)").arg(quotedText(l.value));
    }
    return QString();
}

QString SqliteEmitter::catalogCall(const QString& fullName, ExprList* args, Position) {
    const ServerCatalog::Entry* entry = ctx_.catalog ? ctx_.catalog->find(fullName) : nullptr;
    if (!entry)
        return QString();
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
    return sqliteName(entry->name) + u'(' + (args ? list(*args) : QString()) + u')';
}

QString SqliteEmitter::name(NameRef& n) {
    if (n.outerJoin)
        throw ParseError(OraError::Unimplemented,
                         QStringLiteral("unimplemented feature: (+) outside the WHERE clause of a "
                                        "SELECT"),
                         n.pos, QStringLiteral("(+)"));
    const auto& parts = n.name.parts;
    if (parts.size() > 1 && (parts.back().is("NEXTVAL") || parts.back().is("CURRVAL"))) {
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
        if (id.is("ROWNUM") && inSelectList_)
            return QStringLiteral("ROW_NUMBER() OVER ()");
        if (!id.quoted)
            if (auto it = unsupportedNames().find(id.text); it != unsupportedNames().end())
                refuseAt(it.value(), n.pos);
        return sqliteIdent(id);
    }
    QStringList out;
    std::size_t k = 0;
    if (!parts[0].quoted && isSchema(parts[0].text)) {
        out.push_back(parts[0].text + QStringLiteral("__") + parts[1].text);
        k = 2;
    }
    for (; k < parts.size(); ++k)
        out.push_back(sqliteIdent(parts[k]));
    return out.join(u'.');
}

QString SqliteEmitter::decode(Call& c, std::vector<Expr*> args) {
    // DECODE(x, s1, r1, ..., [default]): x equal to s is tested with IS, so NULL matches NULL.
    if (args.size() < 3)
        throw ParseError(OraError::NotEnoughArguments,
                         QStringLiteral("not enough arguments for function"), c.pos,
                         c.name.joined());
    const QString x = expr(*args[0]);
    QString out = QStringLiteral("CASE");
    std::size_t k = 1;
    for (; k + 1 < args.size(); k += 2)
        out += QStringLiteral(" WHEN (%1) IS (%2) THEN (%3)")
                   .arg(x, args[k] ? expr(*args[k]) : QStringLiteral("NULL"), expr(*args[k + 1]));
    if (k < args.size())
        out += QStringLiteral(" ELSE (%1)").arg(expr(*args[k]));
    return out + QStringLiteral(" END");
}

QString SqliteEmitter::call(Call& c) {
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
    QString fn = sqliteIdent(id);
    if (!id.quoted) {
        if (id.text == QLatin1String("DECODE") || id.text == QLatin1String("NVL2")) {
            std::vector<Expr*> args;
            for (ExprPtr& a : c.args)
                args.push_back(a.get());
            if (id.text == QLatin1String("DECODE"))
                return decode(c, args);
            if (args.size() != 3)
                throw ParseError(OraError::InvalidArgumentCount,
                                 QStringLiteral("invalid number of arguments"), c.pos, id.text);
            // NVL2(a, b, c) is DECODE(a, NULL, c, b).
            return decode(c, {args[0], nullptr, args[2], args[1]});
        }
        if (id.text == QLatin1String("TRIM")) {
            // KORVA_TRIM(mode, set, value): mode L, T or B; set NULL for blanks.
            const QString mode = c.trimSpec.isEmpty() ? QStringLiteral("B") : c.trimSpec.left(1);
            return QStringLiteral("KORVA_TRIM('%1', %2, %3)")
                .arg(mode, c.args.size() == 2 ? expr(*c.args[0]) : QStringLiteral("NULL"),
                     expr(*c.args.back()));
        }
        if (id.text == QLatin1String("LISTAGG") && c.withinGroup)
            return listagg(c);
        if (auto it = renamedFunctions().find(id.text); it != renamedFunctions().end())
            fn = it.value();
    }
    QString s = fn + u'(' + (c.distinct ? QStringLiteral("DISTINCT ") : QString());
    if (c.args.size() == 1 && c.args[0]->kind == Expr::Kind::Star)
        s += u'*';
    else
        s += list(c.args);
    s += u')';
    if (c.withinGroup)
        refuseAt(QStringLiteral("WITHIN GROUP"), c.pos);
    if (c.over)
        s += QStringLiteral(" OVER (") + window(*c.over) + u')';
    return s;
}

QString SqliteEmitter::listagg(Call& c) {
    // KORVA_LISTAGG(value, separator, directions, key...): two letters a key, A/D then F/L.
    QString directions;
    QStringList keys;
    for (OrderItem& o : *c.withinGroup) {
        const bool nullsFirst = o.nulls == OrderItem::Nulls::Default
                                    ? o.descending
                                    : o.nulls == OrderItem::Nulls::First;
        directions +=
            QLatin1String(o.descending ? "D" : "A") + QLatin1String(nullsFirst ? "F" : "L");
        keys.push_back(expr(*o.expr));
    }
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

QString SqliteEmitter::arithmetic(Binary& b) {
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
    const char* fn = b.op == Binary::Op::Add   ? "KORVA_DATE_ADD("
                     : b.op == Binary::Op::Sub ? "KORVA_DATE_SUB("
                     : b.op == Binary::Op::Mul ? "KORVA_NUM_MUL("
                                               : "KORVA_NUM_DIV(";
    return QLatin1String(fn) + expr(*b.left) + QStringLiteral(", ") + expr(*b.right) + u')';
}

QString SqliteEmitter::scalarSubquery(Query& q) {
    // SQLite takes the first row of a scalar sub-query; Oracle refuses a second one (ORA-01427).
    // A block of aggregates without GROUP BY has one row: it stays as it is.
    if (!q.isSetOperation() && q.groupBy.empty() && !q.items.empty() &&
        std::all_of(q.items.begin(), q.items.end(), [](const SelectItem& i) {
            return i.expr->kind == Expr::Kind::Call && isAggregate(i.expr->as<Call>());
        }))
        return u'(' + query(q) + u')';
    Query* first = &q;
    while (first->isSetOperation())
        first = first->left.get();
    if (first->items.empty() || first->items[0].expr->kind == Expr::Kind::Star)
        return u'(' + query(q) + u')';
    std::optional<Identifier> alias = std::move(first->items[0].alias);
    first->items[0].alias = Identifier{QStringLiteral("KORVA_VALUE"), false, {}};
    const QString inner = query(q);
    first->items[0].alias = std::move(alias);
    return QStringLiteral("(SELECT KORVA_SCALAR(KORVA_VALUE) FROM (%1))").arg(inner);
}

QString SqliteEmitter::concatenation(Binary& b) {
    // Oracle's || skips NULLs and gives NULL only for an empty result; a number or a date joins
    // as TO_CHAR writes it under the session's NLS.
    std::vector<Expr*> operands;
    concatOperands(b, operands);
    QStringList parts;
    for (Expr* e : operands) {
        const QString operand = expr(*e);
        parts.push_back(typeOf(*e) == ValueType::Text
                            ? QStringLiteral("IFNULL(%1, '')").arg(operand)
                            : QStringLiteral("IFNULL(KORVA_TO_CHAR(%1), '')").arg(operand));
    }
    return QStringLiteral("NULLIF(%1, '')").arg(parts.join(QStringLiteral(" || ")));
}

QString SqliteEmitter::expr(Expr& e) {
    switch (e.kind) {
    case Expr::Kind::Literal:
        return literal(e.as<Literal>());
    case Expr::Kind::Name:
        return name(e.as<NameRef>());
    case Expr::Kind::Bind:
        return bindRef(e.as<BindRef>().name);
    case Expr::Kind::Star: {
        const auto& s = e.as<Star>();
        if (s.qualifier.parts.empty())
            return QStringLiteral("*");
        return (s.qualifier.parts.size() > 1 ? objectName(s.qualifier, false)
                                             : sqliteIdent(s.qualifier.parts[0])) +
               QStringLiteral(".*");
    }
    case Expr::Kind::Unary: {
        auto& u = e.as<Unary>();
        if (u.op == Unary::Op::Not)
            return QStringLiteral("NOT ") + child(*u.operand, Precedence::Not);
        const QString operand = child(*u.operand, Precedence::Unary);
        const QChar sign = u.op == Unary::Op::Minus ? u'-' : u'+';
        const bool gap = operand.startsWith(u'-') || operand.startsWith(u'+');
        return sign + (gap ? QStringLiteral(" ") : QString()) + operand;
    }
    case Expr::Kind::Binary: {
        auto& b = e.as<Binary>();
        switch (b.op) {
        case Binary::Op::Add:
        case Binary::Op::Sub:
        case Binary::Op::Mul:
        case Binary::Op::Div:
            return arithmetic(b);
        case Binary::Op::Concat:
            return concatenation(b);
        default: {
            const Precedence p = b.precedence();
            const auto next = static_cast<Precedence>(static_cast<int>(p) + 1);
            const Precedence leftMinimum = p == Precedence::Comparison ? next : p;
            QString left = child(*b.left, leftMinimum);
            QString right = child(*b.right, next);
            if (p == Precedence::Comparison) {
                left = comparedAs(*b.left, typeOf(*b.right), left);
                right = comparedAs(*b.right, typeOf(*b.left), right);
            }
            return left + u' ' + QLatin1String(Binary::text(b.op)) + u' ' + right;
        }
        }
    }
    case Expr::Kind::Between: {
        auto& b = e.as<Between>();
        const ValueType type = typeOf(*b.value);
        auto boundsAre = [&](ValueType t) { return typeOf(*b.low) == t || typeOf(*b.high) == t; };
        const ValueType bounds = boundsAre(ValueType::Number) ? ValueType::Number
                                 : boundsAre(ValueType::Date) ? ValueType::Date
                                                              : ValueType::Unknown;
        return comparedAs(*b.value, bounds, child(*b.value, Precedence::Additive)) +
               (b.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
               comparedAs(*b.low, type, child(*b.low, Precedence::Additive)) +
               QStringLiteral(" AND ") +
               comparedAs(*b.high, type, child(*b.high, Precedence::Additive));
    }
    case Expr::Kind::InList: {
        auto& i = e.as<InList>();
        // Each item is compared as `value = item` is: a text side meets a NUMBER or DATE as one.
        ValueType items = ValueType::Unknown;
        for (const ExprPtr& item : i.list)
            if (const ValueType t = typeOf(*item);
                t == ValueType::Number || (t == ValueType::Date && items == ValueType::Unknown))
                items = t;
        const QString value = comparedAs(*i.value, items, child(*i.value, Precedence::Additive));
        const ValueType valueType = typeOf(*i.value);
        QStringList parts;
        for (const ExprPtr& item : i.list)
            parts.push_back(comparedAs(*item, valueType, expr(*item)));
        return value + (i.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
               parts.join(QStringLiteral(", ")) + u')';
    }
    case Expr::Kind::InQuery: {
        auto& i = e.as<InQuery>();
        return child(*i.value, Precedence::Additive) +
               (i.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
               query(*i.query) + u')';
    }
    case Expr::Kind::Like: {
        auto& l = e.as<Like>();
        // LIKE compares texts: a NUMBER is written as TO_CHAR writes it (0.1 as ".1").
        QString value = child(*l.value, Precedence::Additive);
        if (typeOf(*l.value) == ValueType::Number)
            value = QStringLiteral("KORVA_TO_CHAR(") + value + u')';
        QString s = value + (l.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
                    child(*l.pattern, Precedence::Additive);
        if (l.escape)
            s += QStringLiteral(" ESCAPE ") + child(*l.escape, Precedence::Additive);
        return s;
    }
    case Expr::Kind::IsNull: {
        auto& i = e.as<IsNull>();
        return child(*i.value, Precedence::Additive) +
               (i.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    }
    case Expr::Kind::Exists:
        return QStringLiteral("EXISTS (") + query(*e.as<Exists>().query) + u')';
    case Expr::Kind::Subquery:
        return scalarSubquery(*e.as<Subquery>().query);
    case Expr::Kind::Case: {
        auto& c = e.as<Case>();
        QString s = QStringLiteral("CASE");
        if (c.operand)
            s += u' ' + expr(*c.operand);
        for (Case::When& w : c.whens)
            s += QStringLiteral(" WHEN ") + expr(*w.condition) + QStringLiteral(" THEN ") +
                 expr(*w.result);
        if (c.otherwise)
            s += QStringLiteral(" ELSE ") + expr(*c.otherwise);
        return s + QStringLiteral(" END");
    }
    case Expr::Kind::Call:
        return call(e.as<Call>());
    case Expr::Kind::Cast: {
        auto& c = e.as<Cast>();
        QString type = c.type.name;
        if (!c.type.arguments.empty())
            type += u'(' +
                    QStringList(c.type.arguments.begin(), c.type.arguments.end()).join(u',') + u')';
        return QStringLiteral("CAST(") + expr(*c.value) + QStringLiteral(" AS ") + type + u')';
    }
    }
    return QString();
}

QString SqliteEmitter::orderItems(std::vector<OrderItem>& items, bool nullOrdering) {
    QStringList parts;
    for (OrderItem& i : items) {
        QString s = expr(*i.expr);
        if (i.explicitDirection)
            s += i.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        if (nullOrdering) {
            // Oracle's placement: NULLs last ascending, first descending, unless written.
            const bool first = i.nulls == OrderItem::Nulls::Default
                                   ? i.descending
                                   : i.nulls == OrderItem::Nulls::First;
            s += first ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        }
        parts.push_back(s);
    }
    return parts.join(QStringLiteral(", "));
}

QString SqliteEmitter::window(Window& w) {
    QStringList parts;
    if (!w.partitionBy.empty())
        parts.push_back(QStringLiteral("PARTITION BY ") + list(w.partitionBy));
    if (!w.orderBy.empty())
        parts.push_back(QStringLiteral("ORDER BY ") + orderItems(w.orderBy));
    if (w.frame) {
        auto bound = [this](FrameBound& b) -> QString {
            switch (b.kind) {
            case FrameBound::Kind::UnboundedPreceding:
                return QStringLiteral("UNBOUNDED PRECEDING");
            case FrameBound::Kind::UnboundedFollowing:
                return QStringLiteral("UNBOUNDED FOLLOWING");
            case FrameBound::Kind::CurrentRow:
                return QStringLiteral("CURRENT ROW");
            case FrameBound::Kind::Preceding:
                return child(*b.offset, Precedence::Additive) + QStringLiteral(" PRECEDING");
            case FrameBound::Kind::Following:
                return child(*b.offset, Precedence::Additive) + QStringLiteral(" FOLLOWING");
            }
            return QString();
        };
        QString f = w.frame->range ? QStringLiteral("RANGE ") : QStringLiteral("ROWS ");
        if (w.frame->end)
            f += QStringLiteral("BETWEEN ") + bound(w.frame->start) + QStringLiteral(" AND ") +
                 bound(*w.frame->end);
        else
            f += bound(w.frame->start);
        parts.push_back(f);
    }
    return parts.join(u' ');
}

const SqliteEmitter::Columns& SqliteEmitter::columnsOf(const QString& sqliteTable) {
    auto it = columnCache_.find(sqliteTable);
    if (it == columnCache_.end())
        it = columnCache_.insert(sqliteTable, ctx_.columns ? ctx_.columns(sqliteTable) : Columns{});
    return it.value();
}

QString SqliteEmitter::declaredType(const QString& sqliteTable, const QString& column) {
    QString type;
    for (const auto& c : columnsOf(sqliteTable))
        if (rtl::sameText(c.first, column))
            type = c.second;
    return type;
}

// Oracle compares a text with a NUMBER as numbers, so a text that is not one fails with
// ORA-01722, and a text with a DATE as dates read under the session's date format; SQLite
// would quietly compare the texts and give a wrong answer.
QString SqliteEmitter::comparedAs(const Expr& operand, ValueType other, QString text) {
    if (other == ValueType::Number && typeOf(operand) == ValueType::Text)
        return QStringLiteral("KORVA_TO_NUMBER(") + text + u')';
    if (other == ValueType::Date && typeOf(operand) == ValueType::Text)
        return QStringLiteral("KORVA_TO_DATE(") + text + u')';
    return text;
}

ValueType SqliteEmitter::typeOf(const Expr& e) {
    return inferType(e, [this](const NameRef& n) {
        const auto& parts = n.name.parts;
        if (parts.empty() || parts.size() > 2)
            return ValueType::Unknown;
        const QString column = parts.back().text;
        const QString qualifier = parts.size() == 2 ? parts[0].text : QString();
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
            QString found;
            int matches = 0;
            for (const ScopeItem& item : *scope) {
                if (!qualifier.isEmpty() && item.alias != qualifier)
                    continue;
                if (item.table.isEmpty()) {
                    if (!qualifier.isEmpty())
                        return ValueType::Unknown; // a sub-query's column: not typed here
                    continue;
                }
                const QString t = declaredType(item.table, column);
                if (!t.isEmpty()) {
                    found = t;
                    ++matches;
                }
            }
            if (matches == 1)
                return declaredValueType(found);
            if (matches > 1 || !qualifier.isEmpty())
                return ValueType::Unknown;
        }
        return ValueType::Unknown;
    });
}

} // namespace korva::suitedb::detail

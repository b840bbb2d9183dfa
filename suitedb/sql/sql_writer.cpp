// The walk that writes a syntax tree as SQL text.
#include "suitedb/sql/sql_writer.h"

#include "suitedb/sql/grouping.h"

#include <QStringList>
#include <utility>

namespace korva::suitedb::sql {

namespace {

// The operands of a comparison bind tighter than it: comparisons do not chain.
constexpr auto kComparisonOperand =
    static_cast<Precedence>(static_cast<int>(Precedence::Comparison) + 1);

// An empty text literal counts as NULL here, as Oracle treats '' as NULL. decode() relies on this
// to write IS NULL for both spellings.
bool isNullLiteral(const Expr& e) {
    return e.kind == Expr::Kind::Literal &&
           (e.as<Literal>().type == Literal::Type::Null ||
            (e.as<Literal>().type == Literal::Type::String && e.as<Literal>().value.isEmpty()));
}

} // namespace

// The text is copied first because replace() changes its object in place. O'Brien becomes
// 'O''Brien', and an empty text becomes ''.
QString quotedText(const QString& s) {
    return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
}

SqlWriter::~SqlWriter() = default;

// ---------------------------------------------------------------- names

QString SqlWriter::ident(const Identifier& id) const {
    // An unquoted name goes out exactly as stored, with no case folding. A quoted one gets its
    // quotes back with inner ones doubled, so the name a"b is written "a""b".
    return id.quoted ? u'"' + QString(id.text).replace(u'"', QStringLiteral("\"\"")) + u'"'
                     : id.text;
}

QString SqlWriter::idents(const std::vector<Identifier>& ids) const {
    QStringList parts;
    for (const Identifier& p : ids)
        parts.push_back(ident(p));
    return u'(' + parts.join(QStringLiteral(", ")) + u')';
}

QString SqlWriter::dottedName(const QualifiedName& n) const {
    QStringList parts;
    for (const Identifier& p : n.parts)
        parts.push_back(ident(p));
    return parts.join(u'.');
}

// Kept apart from dottedName() so that an override can rename or qualify schema objects without
// touching column and function names, which go through dottedName() directly.
QString SqlWriter::tableName(const QualifiedName& n) {
    return dottedName(n);
}

// ---------------------------------------------------------------- expressions

QString SqlWriter::child(const Expr& e, Precedence minimum) {
    // The operand is written in full before the parentheses are decided, and the decision rests on
    // writtenPrecedence(), not on the text. A sum under a product is weaker than the minimum and
    // gets them: (a + b) * c. An operand exactly at the minimum gets none.
    const QString s = expr(e);
    return writtenPrecedence(e) < minimum ? u'(' + s + u')' : s;
}

// Commas separate the items, so they go through expr() and not child(): no item needs parentheses
// for precedence. An empty list gives an empty text, which leaves a call as F().
QString SqlWriter::list(const ExprList& l) {
    QStringList parts;
    for (const ExprPtr& e : l)
        parts.push_back(expr(*e));
    return parts.join(QStringLiteral(", "));
}

QString SqlWriter::literal(const Literal& l) {
    switch (l.type) {
    case Literal::Type::Number:
        return l.value;
    case Literal::Type::String:
        return quotedText(l.value);
    case Literal::Type::Null:
        return QStringLiteral("NULL");
    case Literal::Type::Date:
        return QStringLiteral("DATE ") + quotedText(l.value);
    }
    return QString();
}

QString SqlWriter::name(const NameRef& n) {
    return dottedName(n.name);
}

QString SqlWriter::bind(const BindRef& b) {
    return u':' + b.spelling;
}

QString SqlWriter::binary(const Binary& b) {
    const Precedence p = b.precedence();
    // One level tighter than the operator itself. As the right operand's minimum it keeps the
    // grouping of a - (b - c), while (a - b) - c, whose left minimum is p, loses its parentheses.
    const auto next = static_cast<Precedence>(static_cast<int>(p) + 1);
    // Comparisons do not chain: both operands bind tighter. The rest associate to the left.
    const bool comparison = p == Precedence::Comparison;
    // Two rows are split into scalar comparisons before the general path, which would write them
    // as (a, b) = (c, d). The Oracle printer takes that general path.
    if (comparison && b.left->kind == Expr::Kind::Row && b.right->kind == Expr::Kind::Row &&
        !keepsOracleForms())
        return rowsCompared(b.left->as<RowValue>(), b.op, b.right->as<RowValue>());
    return comparisonText(*b.left, b.op, *b.right, comparison ? next : p, next);
}

QString SqlWriter::comparisonText(const Expr& l, Binary::Op op, const Expr& r,
                                  Precedence leftMinimum, Precedence rightMinimum) {
    const bool comparison = Binary::precedenceOf(op) == Precedence::Comparison;
    // Marking comes before child() because writing an operand is the moment an override can look
    // it up in paddedOperands_. A mark set afterwards would come too late for the text.
    if (comparison)
        markPaddedPair(l, r);
    QString left = child(l, leftMinimum);
    QString right = child(r, rightMinimum);
    // Each side is converted by the type of the other side. Padding runs last because it works on
    // finished text: it replaces a literal's text or wraps a column's. Arithmetic and logical
    // operators skip both steps.
    if (comparison) {
        left = compared(l, typeOf(r), left);
        right = compared(r, typeOf(l), right);
        blankPaddedPair(l, r, left, right);
    }
    return left + u' ' + QLatin1String(Binary::text(op)) + u' ' + right;
}

namespace {

// A text literal as a blank-padded comparison sees it: without trailing blanks (one blank
// left of a text of blanks), then padded to `length`.
QString paddedLiteral(const Expr& e, int length) {
    // Expects a literal node. With length 4, 'AB      ' is cut to 'AB' and then filled to 'AB  '.
    // A text longer than the length is not shortened, and length 0 means trimming alone.
    QString text = e.as<Literal>().value;
    while (text.size() > 1 && text.endsWith(u' '))
        text.chop(1);
    if (text.size() < length)
        text = text.leftJustified(length, u' ');
    return quotedText(text);
}

} // namespace

// blankPadded() gives 0 for a value that is not blank-padded, a negative number for a text literal
// and the length for a CHAR column. The set holds node addresses, so a mark applies to this one
// occurrence of a column and not to other mentions of it.
void SqlWriter::markPaddedPair(const Expr& l, const Expr& r) {
    if (keepsOracleForms() || analysis().blankPadded(l) == 0 || analysis().blankPadded(r) == 0)
        return;
    paddedOperands_.insert(&l);
    paddedOperands_.insert(&r);
}

void SqlWriter::blankPaddedPair(const Expr& l, const Expr& r, QString& left, QString& right) {
    // With a CHAR(5) column and the literal 'AB', a is 5 and b is negative, so the right side
    // becomes 'AB   '. Columns of lengths 5 and 3 are both trimmed; two columns of length 5 stay
    // as they are.
    const int a = analysis().blankPadded(l);
    const int b = analysis().blankPadded(r);
    if (keepsOracleForms() || a == 0 || b == 0)
        return;
    // The literal is rebuilt from its node, so whatever text the caller passed for it is dropped.
    // std::max turns the negative mark of a second literal into length 0, so two literals are just
    // trimmed.
    if (a < 0)
        left = paddedLiteral(l, std::max(b, 0));
    if (b < 0)
        right = paddedLiteral(r, std::max(a, 0));
    // Columns of equal length already hold equal padding, so they stay bare. That matters for
    // speed as well: a function around a column can keep a plain index on it from being used.
    if (a > 0 && b > 0 && a != b) {
        left = trimmedBlanks(left);
        right = trimmedBlanks(right);
    }
}

QString SqlWriter::trimmedBlanks(const QString& text) {
    return QStringLiteral("RTRIM(") + text + QStringLiteral(", ' ')");
}

// op must be = or <>, since anything other than = is joined with OR. (a, b) <> (c, d) becomes (a
// <> c OR b <> d).
QString SqlWriter::rowsCompared(const RowValue& left, Binary::Op op, const RowValue& right) {
    // Equal when every pair is; different when any pair is. NULL where SQL's three values say.
    QStringList pairs;
    for (std::size_t k = 0; k < left.items.size() && k < right.items.size(); ++k)
        pairs.push_back(comparisonText(*left.items[k], op, *right.items[k], kComparisonOperand,
                                       kComparisonOperand));
    // The outer parentheses belong to the result. The caller still sees a comparison node and adds
    // none itself, yet the AND or OR inside binds weaker, so NOT or a surrounding AND would
    // otherwise take in just the first pair.
    return u'(' +
           pairs.join(op == Binary::Op::Eq ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
           u')';
}

QString SqlWriter::compared(const Expr&, ValueType, const QString& text) {
    return text;
}

QString SqlWriter::likeValue(const Expr&, const QString& text) {
    return text;
}

QString SqlWriter::subquery(const Query& q) {
    return u'(' + query(q) + u')';
}

// The function name arrives as finished text, so a dialect can pass another name and keep the
// rest. The clauses follow the order SQL requires: arguments, KEEP, WITHIN GROUP, then OVER.
QString SqlWriter::callText(const QString& function, const Call& c) {
    QString s = function + u'(' + (c.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                list(c.args) + u')';
    if (c.keep)
        s += QStringLiteral(" KEEP (DENSE_RANK ") +
             (c.keep->last ? QStringLiteral("LAST") : QStringLiteral("FIRST")) +
             QStringLiteral(" ORDER BY ") + orderItems(c.keep->orderBy) + u')';
    if (c.withinGroup)
        s += QStringLiteral(" WITHIN GROUP (ORDER BY ") + orderItems(*c.withinGroup) + u')';
    if (c.over)
        s += QStringLiteral(" OVER (") + window(*c.over) + u')';
    return s;
}

QString SqlWriter::converted(const Expr& e, ValueType) {
    return expr(e);
}

// DECODE(a, 1, 'x', NULL, 'y', 'z') becomes CASE WHEN a = 1 THEN 'x' WHEN a IS NULL THEN 'y' ELSE
// 'z' END. The subject is written anew for every search, so a bind inside it passes through bind()
// once per branch.
QString SqlWriter::decode(const Call& c) {
    // The analysis has checked the arguments' number (at least three) and types.
    const Expr& subject = *c.args[0];
    const ValueType type = typeOf(c); // the first result's, a text for NULL
    QString s = QStringLiteral("CASE");
    std::size_t i = 1;
    // Takes search and result in pairs from argument 1. With six arguments i ends at 5, which is
    // the default; with five it also ends at 5, but nothing is left there.
    for (; i + 1 < c.args.size(); i += 2) {
        const Expr& search = *c.args[i];
        // The NULL test has to come first, because a NULL is a literal too and "= NULL" is not
        // true for any row. A search that is not a literal may turn out NULL at run time, so it
        // needs IS NOT DISTINCT FROM, under which two NULLs match.
        if (isNullLiteral(search))
            s += QStringLiteral(" WHEN ") + child(subject, kComparisonOperand) +
                 QStringLiteral(" IS NULL");
        else if (search.kind == Expr::Kind::Literal) // a plain comparison, which an index serves
            s += QStringLiteral(" WHEN ") + comparisonText(subject, Binary::Op::Eq, search,
                                                           kComparisonOperand, kComparisonOperand);
        else
            s += QStringLiteral(" WHEN ") +
                 compared(subject, typeOf(search), child(subject, kComparisonOperand)) +
                 QStringLiteral(" IS NOT DISTINCT FROM ") +
                 compared(search, typeOf(subject), child(search, kComparisonOperand));
        s += QStringLiteral(" THEN ") + converted(*c.args[i + 1], type);
    }
    // Without a default there is no ELSE, and CASE then gives NULL, as DECODE does when nothing
    // matches.
    if (i < c.args.size())
        s += QStringLiteral(" ELSE ") + converted(*c.args[i], type);
    return s + QStringLiteral(" END");
}

QString SqlWriter::nvl(const Call& c) {
    // Both texts go into a single arg() call, which fills the places in one pass. Chained calls
    // would search the inserted SQL again and replace a %1 that belongs to it, such as the one in
    // LIKE '%1'.
    return QStringLiteral("COALESCE(%1, %2)")
        .arg(expr(*c.args[0]), converted(*c.args[1], typeOf(*c.args[0])));
}

// The second argument fixes the result type and the third is converted to it. The first is just
// tested for NULL, so it needs the operand precedence of IS NOT NULL but no conversion.
QString SqlWriter::nvl2(const Call& c) {
    return QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END")
        .arg(child(*c.args[0], kComparisonOperand), expr(*c.args[1]),
             converted(*c.args[2], typeOf(*c.args[1])));
}

// For 10, 20, 20 and NULL in one partition with NULL sorted last, the row 10 ranks 1 upwards and 3
// downwards: 1 + 3 - 1 - 1 = 2 distinct values. This needs the two orders to be exact mirrors,
// with NULL at opposite ends.
QString SqlWriter::distinctCountOver(const Call& c) {
    // The analysis lets only COUNT through with DISTINCT and OVER, and without ORDER BY.
    const QString value = expr(*c.args[0]);
    // The trailing blank lets ORDER BY follow directly. The MAX window takes the trimmed text
    // without an ORDER BY, because an ordered window would by default look no further than the
    // current row's peers and could miss a NULL. With no partition it is OVER ().
    const QString partition = c.over->partitionBy.empty() ? QString()
                                                          : QStringLiteral("PARTITION BY ") +
                                                                list(c.over->partitionBy) + u' ';
    return QStringLiteral("(DENSE_RANK() OVER (%1ORDER BY %2) + DENSE_RANK() OVER (%1ORDER BY %2 "
                          "DESC) - 1 - MAX(CASE WHEN %2 IS NULL THEN 1 ELSE 0 END) OVER (%3))")
        .arg(partition, value, partition.trimmed());
}

// The FROM form is written as in TRIM(BOTH 'x' FROM s): the leading word, the first of two
// arguments, then the last argument after FROM. It needs at least one argument, since args.back()
// is read unconditionally.
QString SqlWriter::call(const Call& c) {
    if (!c.withFrom)
        return callText(dottedName(c.name), c);
    QString s = dottedName(c.name) + u'(';
    if (!c.leadingWord.isEmpty())
        s += c.leadingWord + u' ';
    if (c.args.size() == 2)
        s += expr(*c.args[0]) + u' ';
    return s + QStringLiteral("FROM ") + expr(*c.args.back()) + u')';
}

// Gives NUMBER(10,2) or VARCHAR2(10 CHAR). The length semantics are written inside the
// parentheses, so they appear just when the type has arguments.
QString SqlWriter::typeName(const TypeName& t) {
    QString s = t.name;
    if (!t.arguments.empty()) {
        s += u'(' + QStringList(t.arguments.begin(), t.arguments.end()).join(u',');
        if (!t.lengthSemantics.isEmpty())
            s += u' ' + t.lengthSemantics;
        s += u')';
    }
    return s;
}

QString SqlWriter::unary(const Unary& u) {
    if (u.op == Unary::Op::Not)
        return QStringLiteral("NOT ") + child(*u.operand, Precedence::Not);
    const QString operand = child(*u.operand, Precedence::Unary);
    const QChar sign = u.op == Unary::Op::Minus ? u'-' : u'+';
    // "- -1", never "--1" (a comment).
    const bool gap = operand.startsWith(u'-') || operand.startsWith(u'+');
    return sign + (gap ? QStringLiteral(" ") : QString()) + operand;
}

// Operands come back here through child() and list(), so an overridden hook also takes effect on
// nested nodes. The kind decides which as<>() is valid, so a case must read the node as the type
// its label names.
QString SqlWriter::expr(const Expr& e) {
    switch (e.kind) {
    case Expr::Kind::Literal:
        return literal(e.as<Literal>());
    case Expr::Kind::Name:
        return name(e.as<NameRef>());
    case Expr::Kind::Bind:
        return bind(e.as<BindRef>());
    case Expr::Kind::Star: {
        const auto& s = e.as<Star>();
        return s.qualifier.parts.empty() ? QStringLiteral("*")
                                         : tableName(s.qualifier) + QStringLiteral(".*");
    }
    case Expr::Kind::Unary:
        return unary(e.as<Unary>());
    case Expr::Kind::Binary:
        return binary(e.as<Binary>());
    case Expr::Kind::Between: {
        const auto& b = e.as<Between>();
        const ValueType type = typeOf(*b.value);
        auto boundsAre = [&](ValueType t) { return typeOf(*b.low) == t || typeOf(*b.high) == t; };
        // The value is written once but meets two bounds, so one type has to stand for both: a
        // Number on either side wins over a Date, and a Date over the rest. For a text BETWEEN '1'
        // AND 5 the value is handed to compared() with Number.
        const ValueType bounds = boundsAre(ValueType::Number) ? ValueType::Number
                                 : boundsAre(ValueType::Date) ? ValueType::Date
                                                              : ValueType::Unknown;
        // The Additive minimum puts parentheses around comparisons and logical operators in the
        // three operands. Without them an AND inside a bound would be read as the AND of the
        // BETWEEN.
        const QString value = compared(*b.value, bounds, child(*b.value, Precedence::Additive));
        const QString low = compared(*b.low, type, child(*b.low, Precedence::Additive));
        const QString high = compared(*b.high, type, child(*b.high, Precedence::Additive));
        return value + (b.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
               low + QStringLiteral(" AND ") + high;
    }
    case Expr::Kind::InList: {
        // Each item is compared as `value = item` is: a text side meets a NUMBER or DATE as one.
        const auto& i = e.as<InList>();
        // (a, b) IN ((1, 2), (3, 4)) becomes ((a = 1 AND b = 2) OR (a = 3 AND b = 4)). The left
        // row is written again for each item. The whole stands in parentheses because OR and NOT
        // bind weaker than the IN they replace.
        if (i.value->kind == Expr::Kind::Row && !keepsOracleForms()) {
            QStringList rows;
            for (const ExprPtr& item : i.list)
                rows.push_back(
                    rowsCompared(i.value->as<RowValue>(), Binary::Op::Eq, item->as<RowValue>()));
            const QString any = rows.join(QStringLiteral(" OR "));
            return i.negated ? QStringLiteral("(NOT (") + any + QStringLiteral("))")
                             : u'(' + any + u')';
        }
        // Number wins wherever it stands in the list: it replaces an earlier Date, and a later
        // Date does not replace it. The value is then converted once for the whole list.
        ValueType items = ValueType::Unknown;
        for (const ExprPtr& item : i.list)
            if (const ValueType t = typeOf(*item);
                t == ValueType::Number || (t == ValueType::Date && items == ValueType::Unknown))
                items = t;
        // All the pairs are marked before the value is written on the next step, since its text is
        // made once and any one item may be what makes it a blank-padded operand.
        for (const ExprPtr& item : i.list)
            markPaddedPair(*i.value, *item);
        const QString value = compared(*i.value, items, child(*i.value, Precedence::Additive));
        const ValueType valueType = typeOf(*i.value);
        QStringList parts;
        for (const ExprPtr& item : i.list) {
            QString itemText = compared(*item, valueType, expr(*item));
            if (item->kind == Expr::Kind::Literal) { // the value's text is shared by every item
                // A throwaway copy: blankPaddedPair() may change both sides, but the item's text
                // is all that is kept. For a CHAR(4) column, IN ('A', 'B  ') becomes IN ('A   ',
                // 'B   ').
                QString valueText = value;
                blankPaddedPair(*i.value, *item, valueText, itemText);
            }
            parts.push_back(itemText);
        }
        return value + (i.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
               parts.join(QStringLiteral(", ")) + u')';
    }
    case Expr::Kind::InQuery: {
        const auto& i = e.as<InQuery>();
        const QString value = child(*i.value, Precedence::Additive);
        return value + (i.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
               query(*i.query) + u')';
    }
    case Expr::Kind::Like: {
        const auto& l = e.as<Like>();
        // The matched value alone passes through likeValue(); the pattern and the escape are
        // written as they stand.
        QString s = likeValue(*l.value, child(*l.value, Precedence::Additive));
        s += (l.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
             child(*l.pattern, Precedence::Additive);
        if (l.escape)
            s += QStringLiteral(" ESCAPE ") + child(*l.escape, Precedence::Additive);
        return s;
    }
    case Expr::Kind::IsNull: {
        const auto& i = e.as<IsNull>();
        return child(*i.value, Precedence::Additive) +
               (i.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    }
    case Expr::Kind::Exists:
        return QStringLiteral("EXISTS (") + query(*e.as<Exists>().query) + u')';
    case Expr::Kind::Subquery:
        return subquery(*e.as<Subquery>().query);
    case Expr::Kind::Case: {
        const auto& c = e.as<Case>();
        QString s = QStringLiteral("CASE");
        // With an operand the WHEN parts hold values to match, without one they hold conditions.
        // The keywords delimit the parts, so none of them needs parentheses.
        if (c.operand)
            s += u' ' + expr(*c.operand);
        for (const Case::When& w : c.whens) {
            s += QStringLiteral(" WHEN ") + expr(*w.condition);
            s += QStringLiteral(" THEN ") + expr(*w.result);
        }
        if (c.otherwise)
            s += QStringLiteral(" ELSE ") + expr(*c.otherwise);
        return s + QStringLiteral(" END");
    }
    case Expr::Kind::Call: {
        const auto& c = e.as<Call>();
        // Tested before call(), which would write DISTINCT and OVER together.
        if (c.distinct && c.over && !keepsOracleForms())
            return distinctCountOver(c);
        return call(c);
    }
    case Expr::Kind::Cast: {
        const auto& c = e.as<Cast>();
        return QStringLiteral("CAST(") + expr(*c.value) + QStringLiteral(" AS ") +
               typeName(c.type) + u')';
    }
    case Expr::Kind::Row:
        return u'(' + list(e.as<RowValue>().items) + u')';
    }
    return QString();
}

QString SqlWriter::nulls(const OrderItem& item) {
    switch (item.nulls) {
    case OrderItem::Nulls::First:
        return QStringLiteral(" NULLS FIRST");
    case OrderItem::Nulls::Last:
        return QStringLiteral(" NULLS LAST");
    // Nothing is written, so the place of NULLs is left to the default order of the database that
    // reads the text.
    case OrderItem::Nulls::Default:
        break;
    }
    return QString();
}

QString SqlWriter::orderItems(const std::vector<OrderItem>& items, bool withNulls) {
    QStringList parts;
    for (const OrderItem& i : items) {
        QString s = expr(*i.expr);
        // A direction is written when the statement had one, so ORDER BY a does not turn into
        // ORDER BY a ASC.
        if (i.explicitDirection)
            s += i.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        if (withNulls)
            s += nulls(i);
        parts.push_back(s);
    }
    return parts.join(QStringLiteral(", "));
}

// The offset is read for PRECEDING and FOLLOWING with a distance alone; the other kinds need none.
QString SqlWriter::bound(const FrameBound& b) {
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
}

// SQL fixes this order: partition, order, frame. With none of the three the text is empty and the
// caller writes OVER ().
QString SqlWriter::window(const Window& w) {
    QStringList parts;
    if (!w.partitionBy.empty())
        parts.push_back(QStringLiteral("PARTITION BY ") + list(w.partitionBy));
    if (!w.orderBy.empty())
        parts.push_back(QStringLiteral("ORDER BY ") + orderItems(w.orderBy));
    if (w.frame) {
        QString f = w.frame->range ? QStringLiteral("RANGE ") : QStringLiteral("ROWS ");
        // A frame without an end keeps its short form, such as ROWS 2 PRECEDING; one with an end
        // needs BETWEEN and AND.
        if (w.frame->end) {
            f += QStringLiteral("BETWEEN ") + bound(w.frame->start);
            f += QStringLiteral(" AND ") + bound(*w.frame->end);
        } else {
            f += bound(w.frame->start);
        }
        parts.push_back(f);
    }
    return parts.join(u' ');
}

// ---------------------------------------------------------------- queries

QString SqlWriter::selectItem(const Query& block, std::size_t index) {
    const SelectItem& i = block.items[index];
    QString item = expr(*i.expr);
    if (i.alias)
        item += (i.aliasWithAs ? QStringLiteral(" AS ") : QStringLiteral(" ")) + ident(*i.alias);
    return item;
}

QString SqlWriter::fromClause(const Query& q) {
    QStringList from;
    for (const TableRefPtr& t : q.from)
        from.push_back(tableRef(*t));
    return QStringLiteral(" FROM ") + from.join(QStringLiteral(", "));
}

QString SqlWriter::selectBlock(const Query& q) {
    QString s = selectCore(q);
    if (!q.orderBy.empty()) {
        // selectCore() has put the flag back to the enclosing block's value, which is true when
        // this block is a sub-query inside a select item. It must be off for the ORDER BY and
        // restored afterwards for the rest of that item.
        const bool outerSelectList = std::exchange(inSelectList_, false);
        s += QStringLiteral(" ORDER BY ") + orderItems(q.orderBy); // sees the FROM items
        inSelectList_ = outerSelectList;
    }
    return s;
}

QString SqlWriter::selectCore(const Query& q, const std::vector<const Expr*>* groupBy) {
    QString s = q.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    // Saved because blocks nest. In SELECT (SELECT MAX(x) FROM t WHERE y = 1), z FROM u the flag
    // is true for MAX(x), false for the inner FROM and WHERE, and true again when z is written.
    const bool outerSelectList = inSelectList_;
    QStringList items;
    for (std::size_t k = 0; k < q.items.size(); ++k) {
        inSelectList_ = true;
        items.push_back(selectItem(q, k));
    }
    inSelectList_ = false;
    s += items.join(QStringLiteral(", "));
    s += fromClause(q);
    s += whereClause(q.where);
    QStringList grouped;
    // A given but empty set stands for the grand total: nothing is collected, so no GROUP BY is
    // written. A null pointer means the block's own grouping.
    if (groupBy) {
        for (const Expr* g : *groupBy)
            grouped.push_back(expr(*g));
    } else {
        for (const ExprPtr& g : q.groupBy)
            // ROLLUP, CUBE and GROUPING SETS are keywords, not functions a dialect names.
            grouped.push_back(isGroupingConstruct(*g) ? g->as<Call>().name.parts[0].text + u'(' +
                                                            list(g->as<Call>().args) + u')'
                                                      : expr(*g));
    }
    if (!grouped.isEmpty())
        s += QStringLiteral(" GROUP BY ") + grouped.join(QStringLiteral(", "));
    if (q.having)
        s += QStringLiteral(" HAVING ") + expr(*q.having);
    inSelectList_ = outerSelectList;
    return s;
}

QString SqlWriter::alias(const Identifier& a) {
    return u' ' + ident(a);
}

// Indexed by the enumerator's value, so the entries must keep the order of TableRef::JoinType. The
// blanks on both sides are part of each keyword.
QString SqlWriter::joinKeyword(TableRef::JoinType type) {
    static const char* const joins[] = {" JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " FULL JOIN ",
                                        " CROSS JOIN "};
    return QLatin1String(joins[static_cast<int>(type)]);
}

QString SqlWriter::tableRef(const TableRef& t) {
    switch (t.kind) {
    case TableRef::Kind::Table:
        return tableName(t.table) + (t.alias ? alias(*t.alias) : QString());
    case TableRef::Kind::Subquery:
        return u'(' + query(*t.query) + u')' + (t.alias ? alias(*t.alias) : QString());
    case TableRef::Kind::Join: {
        // The right side is written first, and hooks that number binds depend on that order.
        // Swapping the two calls would change the numbers without changing the shape of the SQL.
        const QString right = tableRef(*t.right);
        // Joins group to the left, so a join on the right needs parentheses to stay one operand: a
        // JOIN (b JOIN c ON ...) ON ... A CROSS JOIN has neither ON nor USING, and nothing follows
        // it.
        QString s = tableRef(*t.left) + joinKeyword(t.joinType) +
                    (t.right->kind == TableRef::Kind::Join ? u'(' + right + u')' : right);
        if (t.on)
            s += QStringLiteral(" ON ") + expr(*t.on);
        else if (!t.usingColumns.empty())
            s += QStringLiteral(" USING ") + idents(t.usingColumns);
        return s;
    }
    }
    return QString();
}

// Indexed by the enumerator's value, so the order must match Query::Kind; the empty first entry
// keeps the others in place. EXCEPT is the standard word for Oracle's MINUS.
QString SqlWriter::setOperator(Query::Kind kind) {
    static const char* const ops[] = {"", " UNION ", " UNION ALL ", " INTERSECT ", " EXCEPT "};
    return QLatin1String(ops[static_cast<int>(kind)]);
}

QString SqlWriter::nestedSetOperand(const QString& text) {
    return u'(' + text + u')';
}

// An operand's own ORDER BY would otherwise be read as that of the whole operation. A set
// operation on the right is set apart because a EXCEPT (b EXCEPT c) differs from a EXCEPT b EXCEPT
// c.
QString SqlWriter::setOperand(const Query& q, bool right) {
    const QString s = query(q);
    return q.hasTail() || (right && q.isSetOperation()) ? nestedSetOperand(s) : s;
}

// Standard SQL wants OFFSET before FETCH. Either may be absent, and with neither the text is
// empty.
QString SqlWriter::rowLimit(const Query& q) {
    QString s;
    if (q.offset)
        s += QStringLiteral(" OFFSET ") + child(*q.offset, Precedence::Additive) +
             QStringLiteral(" ROWS");
    if (q.fetchFirst)
        s += QStringLiteral(" FETCH FIRST ") + child(*q.fetchFirst, Precedence::Additive) +
             QStringLiteral(" ROWS ONLY");
    return s;
}

QString SqlWriter::query(const Query& q) {
    QString s;
    if (!q.with.empty()) {
        QStringList parts;
        for (const CommonTable& ct : q.with)
            parts.push_back(ident(ct.name) +
                            (ct.columns.empty() ? QString() : u' ' + idents(ct.columns)) +
                            QStringLiteral(" AS (") + query(*ct.query) + u')');
        s += QStringLiteral("WITH ") + parts.join(QStringLiteral(", ")) + u' ';
    }
    // A set operation has no select list of its own, so its ORDER BY is added here, after both
    // operands. A plain block gets its ORDER BY in selectBlock().
    if (q.isSetOperation()) {
        s += setOperand(*q.left, false);
        s += setOperator(q.kind) + setOperand(*q.right, true);
        if (!q.orderBy.empty())
            s += QStringLiteral(" ORDER BY ") + orderItems(q.orderBy);
    } else {
        s += selectBlock(q);
    }
    // The limit comes after the ORDER BY in both cases, so it cuts the sorted rows of the whole
    // query.
    return s + rowLimit(q);
}

// ---------------------------------------------------------------- DML

QString SqlWriter::whereClause(const ExprPtr& where) {
    // A null condition gives an empty text, so callers append the result without testing it.
    return where ? QStringLiteral(" WHERE ") + expr(*where) : QString();
}

QString SqlWriter::insert(const InsertStatement& s) {
    QString out = QStringLiteral("INSERT INTO ") + tableName(s.table);
    if (s.alias)
        out += targetAlias(*s.alias);
    if (!s.columns.empty())
        out += u' ' + idents(s.columns);
    // A source query takes the place of the VALUES list; the values are read when there is none.
    if (s.query)
        return out + u' ' + query(*s.query);
    return out + QStringLiteral(" VALUES (") + list(s.values) + u')';
}

QString SqlWriter::assignment(const UpdateStatement&, const UpdateStatement::Assignment& a) {
    // The target column goes through dottedName() and not name(), so an override that rewrites
    // column references in expressions leaves the left side of the assignment alone.
    return dottedName(a.column) + QStringLiteral(" = ") + expr(*a.value);
}

QString SqlWriter::update(const UpdateStatement& s) {
    QString out = QStringLiteral("UPDATE ") + tableName(s.table);
    if (s.alias)
        out += targetAlias(*s.alias);
    // The assignments are written before the WHERE condition, in the order of the text, so binds
    // are numbered in that order too.
    QStringList sets;
    for (const auto& a : s.assignments)
        sets.push_back(assignment(s, a));
    return out + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + whereClause(s.where);
}

QString SqlWriter::remove(const DeleteStatement& s) {
    QString out = QStringLiteral("DELETE FROM ") + tableName(s.table);
    if (s.alias)
        out += targetAlias(*s.alias);
    return out + whereClause(s.where);
}

// ---------------------------------------------------------------- schema statements

QString SqlWriter::defaultValue(const Expr& e) {
    return expr(e);
}

// The trailing blank is part of the result, so callers put the constraint's words right after it
// whether or not there is a name. The two flags are for overrides that name unnamed keys.
QString SqlWriter::constraintName(const std::optional<Identifier>& name, bool, bool) {
    return name ? QStringLiteral("CONSTRAINT ") + ident(*name) + u' ' : QString();
}

QString SqlWriter::columnConstraint(const ColumnConstraint& c) {
    const QString s = constraintName(c.name, c.kind == ColumnConstraint::Kind::PrimaryKey,
                                     c.kind == ColumnConstraint::Kind::Unique);
    switch (c.kind) {
    case ColumnConstraint::Kind::NotNull:
        return s + QStringLiteral("NOT NULL");
    case ColumnConstraint::Kind::Null:
        return s + QStringLiteral("NULL");
    case ColumnConstraint::Kind::PrimaryKey:
        return s + QStringLiteral("PRIMARY KEY");
    case ColumnConstraint::Kind::Unique:
        return s + QStringLiteral("UNIQUE");
    case ColumnConstraint::Kind::References:
        // The ON DELETE action is kept as text and written unchanged. Without listed columns the
        // reference falls to the primary key of the other table, as in standard SQL.
        return s + QStringLiteral("REFERENCES ") + tableName(c.refTable) +
               (c.refColumns.empty() ? QString() : u' ' + idents(c.refColumns)) +
               (c.onDelete.isEmpty() ? QString() : QStringLiteral(" ON DELETE ") + c.onDelete);
    case ColumnConstraint::Kind::Check:
        return s + QStringLiteral("CHECK (") + expr(*c.check) + u')';
    }
    return s;
}

QString SqlWriter::tableConstraint(const TableConstraint& c) {
    // The name is asked for before the kind is looked at, so an override sees every table
    // constraint, with both flags false for foreign keys and checks.
    const QString s = constraintName(c.name, c.kind == TableConstraint::Kind::PrimaryKey,
                                     c.kind == TableConstraint::Kind::Unique);
    switch (c.kind) {
    case TableConstraint::Kind::PrimaryKey:
        return s + QStringLiteral("PRIMARY KEY ") + idents(c.columns);
    case TableConstraint::Kind::Unique:
        return s + QStringLiteral("UNIQUE ") + idents(c.columns);
    case TableConstraint::Kind::ForeignKey:
        return s + QStringLiteral("FOREIGN KEY ") + idents(c.columns) +
               QStringLiteral(" REFERENCES ") + tableName(c.refTable) +
               (c.refColumns.empty() ? QString() : u' ' + idents(c.refColumns)) +
               (c.onDelete.isEmpty() ? QString() : QStringLiteral(" ON DELETE ") + c.onDelete);
    case TableConstraint::Kind::Check:
        return s + QStringLiteral("CHECK (") + expr(*c.check) + u')';
    }
    return s;
}

QString SqlWriter::columnDefinition(const ColumnDef& c) {
    QString s = ident(c.name) + u' ' + typeName(c.type);
    // DEFAULT comes before the constraints because Oracle's column syntax requires that order.
    if (c.defaultValue)
        s += QStringLiteral(" DEFAULT ") + defaultValue(*c.defaultValue);
    for (const ColumnConstraint& k : c.constraints)
        s += u' ' + columnConstraint(k);
    return s;
}

QString SqlWriter::tableElements(const CreateTableStatement& s) {
    QStringList elements;
    for (const ColumnDef& c : s.columns)
        elements.push_back(columnDefinition(c));
    for (const TableConstraint& c : s.constraints)
        elements.push_back(tableConstraint(c));
    return u'(' + elements.join(QStringLiteral(", ")) + u')';
}

// Name and table come as finished text, so the caller decides on quoting and schema. With
// withNulls false the items carry no NULLS FIRST or NULLS LAST, for a database that does not
// accept them in an index.
QString SqlWriter::createIndexText(const CreateIndexStatement& s, const QString& name,
                                   const QString& table, bool withNulls) {
    return (s.unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ")) +
           name + QStringLiteral(" ON ") + table + QStringLiteral(" (") +
           orderItems(s.items, withNulls) + u')';
}

} // namespace korva::suitedb::sql

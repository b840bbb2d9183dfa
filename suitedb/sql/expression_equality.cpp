// Structural equality of expressions.
#include "suitedb/sql/expression_equality.h"

#include "suitedb/sql/printer.h"

namespace korva::suitedb::sql {

namespace {

// Compares two expression trees node by node and stops at the first difference. sameExpression
// requires equal kinds, then compares the parts of that kind; child expressions go through same,
// which calls sameExpression again until the leaves are reached. The list, name, order and window
// helpers compare element by element in written order, so a + b and b + a are different
// expressions. Sub-queries leave this recursion and are compared by their printed text. An absent
// child equals only another absent child.
bool same(const ExprPtr& a, const ExprPtr& b) {
    return a && b ? sameExpression(*a, *b) : !a && !b;
}

// The quoted flag counts as well as the text, so NAME and "NAME" differ here even when their
// stored texts are equal.
bool sameIdentifier(const Identifier& a, const Identifier& b) {
    return a.text == b.text && a.quoted == b.quoted;
}

// The four-iterator form of std::equal also compares the lengths, so T.A never equals A and the
// shorter list is not read past its end.
bool sameName(const QualifiedName& a, const QualifiedName& b) {
    return std::equal(a.parts.begin(), a.parts.end(), b.parts.begin(), b.parts.end(),
                      sameIdentifier);
}

bool sameList(const ExprList& a, const ExprList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// Both pointers are dereferenced without a test, so neither may be null, unlike the operands of
// same.
bool sameQuery(const QueryPtr& a, const QueryPtr& b) {
    // Sub-queries in a GROUP BY are rare; their text tells them apart well enough.
    return toOracleText(*a) == toOracleText(*b);
}

bool sameOrder(const std::vector<OrderItem>& a, const std::vector<OrderItem>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const OrderItem& x, const OrderItem& y) {
            return same(x.expr, y.expr) && x.descending == y.descending && x.nulls == y.nulls;
        });
}

bool sameBound(const FrameBound& a, const FrameBound& b) {
    return a.kind == b.kind && same(a.offset, b.offset);
}

bool sameWindow(const std::optional<Window>& a, const std::optional<Window>& b) {
    // Beyond this test both windows exist; a call with OVER never equals one without.
    if (!a || !b)
        return !a && !b;
    if (!sameList(a->partitionBy, b->partitionBy) || !sameOrder(a->orderBy, b->orderBy))
        return false;
    // An omitted frame equals only another omitted frame, not a default frame that is written out.
    if (!a->frame || !b->frame)
        return !a->frame && !b->frame;
    const WindowFrame& x = *a->frame;
    const WindowFrame& y = *b->frame;
    // Presence of the end bound is compared before its value, so *y.end is read only when both
    // frames have one.
    return x.range == y.range && sameBound(x.start, y.start) &&
           x.end.has_value() == y.end.has_value() && (!x.end || sameBound(*x.end, *y.end));
}

} // namespace

bool sameExpression(const Expr& a, const Expr& b) {
    // The as<> conversions below apply the kind of `a` to `b` too, so the kinds must agree first.
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Expr::Kind::Literal: {
        const auto &x = a.as<Literal>(), &y = b.as<Literal>();
        // Values are compared as stored, with no numeric conversion; the type keeps the number 1
        // apart from the text '1'.
        return x.type == y.type && x.value == y.value;
    }
    case Expr::Kind::Name: {
        const auto &x = a.as<NameRef>(), &y = b.as<NameRef>();
        // The (+) mark is part of the identity: A and A(+) differ.
        return x.outerJoin == y.outerJoin && sameName(x.name, y.name);
    }
    case Expr::Kind::Bind:
        return a.as<BindRef>().name == b.as<BindRef>().name;
    case Expr::Kind::Star:
        return sameName(a.as<Star>().qualifier, b.as<Star>().qualifier);
    case Expr::Kind::Unary: {
        const auto &x = a.as<Unary>(), &y = b.as<Unary>();
        return x.op == y.op && same(x.operand, y.operand);
    }
    case Expr::Kind::Binary: {
        const auto &x = a.as<Binary>(), &y = b.as<Binary>();
        return x.op == y.op && same(x.left, y.left) && same(x.right, y.right);
    }
    case Expr::Kind::Between: {
        const auto &x = a.as<Between>(), &y = b.as<Between>();
        return x.negated == y.negated && same(x.value, y.value) && same(x.low, y.low) &&
               same(x.high, y.high);
    }
    case Expr::Kind::InList: {
        const auto &x = a.as<InList>(), &y = b.as<InList>();
        return x.negated == y.negated && same(x.value, y.value) && sameList(x.list, y.list);
    }
    case Expr::Kind::InQuery: {
        const auto &x = a.as<InQuery>(), &y = b.as<InQuery>();
        return x.negated == y.negated && same(x.value, y.value) && sameQuery(x.query, y.query);
    }
    case Expr::Kind::Like: {
        const auto &x = a.as<Like>(), &y = b.as<Like>();
        // A LIKE without ESCAPE holds a null escape, which same matches only with another null.
        return x.negated == y.negated && same(x.value, y.value) && same(x.pattern, y.pattern) &&
               same(x.escape, y.escape);
    }
    case Expr::Kind::IsNull: {
        const auto &x = a.as<IsNull>(), &y = b.as<IsNull>();
        return x.negated == y.negated && same(x.value, y.value);
    }
    case Expr::Kind::Exists:
        return sameQuery(a.as<Exists>().query, b.as<Exists>().query);
    case Expr::Kind::Subquery:
        return sameQuery(a.as<Subquery>().query, b.as<Subquery>().query);
    case Expr::Kind::Case: {
        const auto &x = a.as<Case>(), &y = b.as<Case>();
        // The operand and the ELSE branch may be absent; the WHEN branches must match in number
        // and order.
        return same(x.operand, y.operand) && same(x.otherwise, y.otherwise) &&
               std::equal(x.whens.begin(), x.whens.end(), y.whens.begin(), y.whens.end(),
                          [](const Case::When& v, const Case::When& w) {
                              return same(v.condition, w.condition) && same(v.result, w.result);
                          });
    }
    case Expr::Kind::Call: {
        const auto &x = a.as<Call>(), &y = b.as<Call>();
        // For WITHIN GROUP and KEEP, presence is compared first, because the later tests look only
        // at x before dereferencing both sides.
        return sameName(x.name, y.name) && x.distinct == y.distinct && x.withFrom == y.withFrom &&
               x.leadingWord == y.leadingWord && sameList(x.args, y.args) &&
               x.withinGroup.has_value() == y.withinGroup.has_value() &&
               (!x.withinGroup || sameOrder(*x.withinGroup, *y.withinGroup)) &&
               x.keep.has_value() == y.keep.has_value() &&
               (!x.keep ||
                (x.keep->last == y.keep->last && sameOrder(x.keep->orderBy, y.keep->orderBy))) &&
               sameWindow(x.over, y.over);
    }
    case Expr::Kind::Row:
        return sameList(a.as<RowValue>().items, b.as<RowValue>().items);
    case Expr::Kind::Cast: {
        const auto &x = a.as<Cast>(), &y = b.as<Cast>();
        return same(x.value, y.value) && x.type.name == y.type.name &&
               x.type.arguments == y.type.arguments &&
               x.type.lengthSemantics == y.type.lengthSemantics;
    }
    }
    // Reached only by a kind that has no case above; such an expression would be unequal even to
    // itself, so a new kind needs its own case.
    return false;
}

} // namespace korva::suitedb::sql

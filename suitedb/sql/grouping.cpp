// The grouping check of a SELECT block.
#include "suitedb/sql/grouping.h"

#include "suitedb/sql/expression_equality.h"
#include "suitedb/sql/function_catalogue.h"

#include <QSet>
#include <cstdint>

namespace korva::suitedb::sql {

namespace {

// Decides whether a SELECT block may use bare columns once its rows are collapsed into groups, and
// spells out the sets that ROLLUP, CUBE and GROUPING SETS stand for. checkGrouping leaves early
// for set operations and ungrouped blocks, then walks the select list, HAVING and ORDER BY with a
// Checker, whose grouped expressions come from groupingExpressions. A mismatch leaves by
// exception, so the first one met is the one reported. groupingSets works apart from that check
// and asks choiceCount for the size before choicesOf builds anything. The results hold plain
// pointers into the syntax tree, so the block must outlive them.
bool containsAggregate(const Expr& e) {
    if (e.kind == Expr::Kind::Call && isAggregate(e.as<Call>()))
        return true;
    // A call with OVER is not an aggregate itself, but the search goes on into its children, where
    // a plain aggregate still makes the block a grouped one.
    bool found = false;
    forEachChild(e, [&found](const Expr& c) { found = found || containsAggregate(c); });
    return found;
}

class Checker {
public:
    // Keeps a reference to the block and pointers into its tree, so a Checker must not outlive the
    // Query it was made from.
    explicit Checker(const Query& q) : q_(q), grouped_(groupingExpressions(q)) {
        for (const SelectItem& i : q.items)
            if (i.alias)
                aliases_.insert(i.alias->text);
    }

    // Throws at the first column of `e` that is neither grouped nor aggregated.
    void check(const Expr& e) const {
        // The whole expression is compared before its parts. With GROUP BY a + b, the item (a + b)
        // * 2 passes because the walk down meets a + b as a unit, while a alone is refused.
        for (const Expr* g : grouped_)
            if (sameExpression(*g, e))
                return;
        switch (e.kind) {
        case Expr::Kind::Name: {
            const auto& n = e.as<NameRef>();
            // SYSDATE and USER parse as names but have one value for the whole statement, so they
            // need no grouping. Quoted or qualified, the same word is an ordinary column.
            if (n.name.parts.size() == 1 && !n.name.parts[0].quoted &&
                (n.name.parts[0].text == QLatin1String("SYSDATE") ||
                 n.name.parts[0].text == QLatin1String("USER")))
                return;
            // A column grouped under its qualified or unqualified name.
            for (const Expr* g : grouped_)
                if (g->kind == Expr::Kind::Name && sameColumn(g->as<NameRef>().name, n.name))
                    return;
            // refuse does not return, which is why this case and the next need no break.
            refuse(e.pos);
        }
        case Expr::Kind::Star:
            refuse(e.pos);
        case Expr::Kind::Call:
            // The arguments of an aggregate are evaluated per row, so columns inside it are free.
            // Stopping here also keeps the star of COUNT(*) from reaching the Star case.
            if (isAggregate(e.as<Call>()))
                return;
            break;
        case Expr::Kind::Subquery:
        case Expr::Kind::Exists:
            return;
        default:
            break;
        }
        forEachChild(e, [this](const Expr& c) { check(c); });
    }

    // Lets a position or a bare alias through, since the select item it points to is checked on
    // its own, and hands everything else to check. An alias inside a larger expression, as in
    // ORDER BY total + 1, is therefore judged as a column name.
    void checkOrderItem(const Expr& e) const {
        if (e.kind == Expr::Kind::Literal)
            return; // a position
        if (e.kind == Expr::Kind::Name && e.as<NameRef>().name.parts.size() == 1 &&
            aliases_.contains(e.as<NameRef>().name.parts[0].text))
            return;
        check(e);
    }

    [[noreturn]] void refuse(Position at) const {
        // Without GROUP BY, the block is grouped only through an aggregate or HAVING, and Oracle
        // has a separate error for that: SELECT ename, COUNT(*) FROM emp gives ORA-00937 at ename,
        // and with GROUP BY deptno added it gives ORA-00979.
        if (q_.groupBy.empty())
            throw ParseError(OraError::NotSingleGroup,
                             QStringLiteral("not a single-group group function"), at, QString());
        throw ParseError(OraError::NotGroupByExpression,
                         QStringLiteral("not a GROUP BY expression"), at, QString());
    }

private:
    static bool sameColumn(const QualifiedName& a, const QualifiedName& b) {
        if (a.parts.empty() || b.parts.empty() || a.parts.back().text != b.parts.back().text)
            return false;
        // An unqualified name matches on its last part alone, so GROUP BY d.deptno covers deptno.
        // Two qualified names must agree in full: d.deptno does not cover e.deptno.
        return a.parts.size() == 1 || b.parts.size() == 1 || a.joined() == b.joined();
    }

    const Query& q_;
    std::vector<const Expr*> grouped_;
    QSet<QString> aliases_;
};

/// A set's expressions: a row's items, or the one expression.
GroupingSet setOf(const Expr& e) {
    // Opens one level of row only: (a, b) gives a and b, a row without items gives the empty set,
    // and anything else gives a set of one.
    GroupingSet out;
    if (e.kind == Expr::Kind::Row)
        for (const ExprPtr& x : e.as<RowValue>().items)
            out.push_back(x.get());
    else
        out.push_back(&e);
    return out;
}

/// How many choices one GROUP BY item offers (a CUBE of many: more than any limit).
std::size_t choiceCount(const Expr& e) {
    // The counts here must stay equal to the number of sets choicesOf returns, because
    // groupingSets relies on them to refuse a large product before building it. CUBE of 3 gives 8,
    // ROLLUP of 3 gives 4, GROUPING SETS of 3 gives 3.
    if (!isGroupingConstruct(e))
        return 1;
    const auto& c = e.as<Call>();
    const QString& kind = c.name.parts[0].text;
    // From 20 arguments on, a huge constant replaces the power of two, so the shift cannot run
    // past the width of size_t.
    if (kind == QLatin1String("CUBE"))
        return c.args.size() < 20 ? std::size_t(1) << c.args.size() : SIZE_MAX / 2;
    return kind == QLatin1String("ROLLUP") ? c.args.size() + 1 : c.args.size();
}

/// The choices one GROUP BY item offers.
std::vector<GroupingSet> choicesOf(const Expr& e) {
    if (!isGroupingConstruct(e))
        return {{&e}};
    const auto& c = e.as<Call>();
    const QString& kind = c.name.parts[0].text;
    std::vector<GroupingSet> out;
    if (kind == QLatin1String("GROUPING SETS")) {
        for (const ExprPtr& a : c.args)
            out.push_back(setOf(*a));
    } else if (kind == QLatin1String("ROLLUP")) {
        // Drops arguments from the right, down to the empty set. ROLLUP(a, b) runs n = 2, 1, 0 and
        // yields a b, a, none. The decrement sits in the condition because n is unsigned and could
        // not go below zero to end the loop.
        for (std::size_t n = c.args.size() + 1; n-- > 0;) {
            GroupingSet set;
            for (std::size_t k = 0; k < n; ++k) {
                // A row counts as one argument and enters or leaves as a whole: ROLLUP((a, b), c)
                // gives a b c, then a b, then none.
                const GroupingSet part = setOf(*c.args[k]);
                set.insert(set.end(), part.begin(), part.end());
            }
            out.push_back(std::move(set));
        }
    } else { // CUBE: every subset, the whole first
        const std::size_t n = c.args.size();
        // Each mask is one subset, with the first argument on the highest bit. CUBE(a, b) counts
        // 3, 2, 1, 0 and yields a b, a, b, none. The shift needs n below the width of size_t,
        // which the limit check in groupingSets settles beforehand.
        for (std::size_t mask = (std::size_t(1) << n); mask-- > 0;) {
            GroupingSet set;
            for (std::size_t k = 0; k < n; ++k)
                if (mask & (std::size_t(1) << (n - 1 - k))) {
                    const GroupingSet part = setOf(*c.args[k]);
                    set.insert(set.end(), part.begin(), part.end());
                }
            out.push_back(std::move(set));
        }
    }
    return out;
}

} // namespace

// A true result promises a Call with a one-part name, which choiceCount, choicesOf and
// groupingExpressions rely on when they read parts[0]. GROUPING SETS is compared as a single name
// with one blank in it. A quoted name or a call with OVER is an ordinary expression.
bool isGroupingConstruct(const Expr& e) {
    if (e.kind != Expr::Kind::Call)
        return false;
    const auto& c = e.as<Call>();
    if (c.name.parts.size() != 1 || c.name.parts[0].quoted || c.over)
        return false;
    const QString& n = c.name.parts[0].text;
    return n == QLatin1String("ROLLUP") || n == QLatin1String("CUBE") ||
           n == QLatin1String("GROUPING SETS");
}

// Flattens the constructs into one list, so a column counts as grouped if it occurs in at least
// one set: with ROLLUP(a, b), both a and b may be selected although some sets leave them out.
// Repeated expressions stay repeated.
std::vector<const Expr*> groupingExpressions(const Query& block) {
    std::vector<const Expr*> out;
    for (const ExprPtr& g : block.groupBy) {
        if (!isGroupingConstruct(*g)) {
            out.push_back(g.get());
            continue;
        }
        for (const ExprPtr& a : g->as<Call>().args) {
            const GroupingSet part = setOf(*a);
            out.insert(out.end(), part.begin(), part.end());
        }
    }
    return out;
}

std::optional<std::vector<GroupingSet>> groupingSets(const Query& block, std::size_t limit) {
    // Starts with one empty set, not with no sets: it is the neutral element of the product below,
    // and for a block without GROUP BY it is the result, a single group of all rows.
    std::vector<GroupingSet> sets{{}};
    for (const ExprPtr& g : block.groupBy) {
        // Dividing the limit avoids a product that could overflow. With limit 10 and 4 sets so
        // far, ROLLUP(c, d) offers 3 choices; 3 > 10 / 4 = 2, so the answer is nullopt, as 12 sets
        // would be too many.
        if (choiceCount(*g) > limit / sets.size())
            return std::nullopt;
        const std::vector<GroupingSet> c = choicesOf(*g);
        std::vector<GroupingSet> next;
        // Joins every set so far with every choice of this item, the earlier items varying
        // slowest. GROUP BY a, ROLLUP(b, c) becomes a b c, a b, a. Equal sets are not merged.
        for (const GroupingSet& s : sets)
            for (const GroupingSet& x : c) {
                GroupingSet joined = s;
                joined.insert(joined.end(), x.begin(), x.end());
                next.push_back(std::move(joined));
            }
        sets = std::move(next);
    }
    return sets;
}

bool isAggregate(const Call& c) {
    if (c.over || c.name.parts.size() != 1 || c.name.parts[0].quoted)
        return false;
    // A name the catalogue does not know gives null and counts as no aggregate, so a user's own
    // function is looked into like any other expression.
    const BuiltinFunction* f = builtinFunction(c.name.parts[0].text);
    return f && f->aggregate;
}

void checkGrouping(const Query& block) {
    if (block.isSetOperation())
        return;
    // HAVING alone makes a block grouped, even with no aggregate in the select list.
    bool grouped = !block.groupBy.empty() || block.having;
    for (const SelectItem& i : block.items)
        grouped = grouped || containsAggregate(*i.expr);
    if (!grouped)
        return;
    const Checker checker(block);
    for (const SelectItem& i : block.items)
        checker.check(*i.expr);
    if (block.having)
        checker.check(*block.having);
    for (const OrderItem& o : block.orderBy)
        checker.checkOrderItem(*o.expr);
}

} // namespace korva::suitedb::sql

// The grouping check of a SELECT block.
#include "suitedb/sql/grouping.h"

#include "suitedb/sql/expression_equality.h"
#include "suitedb/sql/function_catalogue.h"

#include <QSet>

namespace korva::suitedb::sql {

namespace {

bool containsAggregate(const Expr& e) {
    if (e.kind == Expr::Kind::Call && isAggregate(e.as<Call>()))
        return true;
    bool found = false;
    forEachChild(e, [&found](const Expr& c) { found = found || containsAggregate(c); });
    return found;
}

class Checker {
public:
    explicit Checker(const Query& q) : q_(q) {
        for (const SelectItem& i : q.items)
            if (i.alias)
                aliases_.insert(i.alias->text);
    }

    // Throws at the first column of `e` that is neither grouped nor aggregated.
    void check(const Expr& e) const {
        for (const ExprPtr& g : q_.groupBy)
            if (sameExpression(*g, e))
                return;
        switch (e.kind) {
        case Expr::Kind::Name: {
            const auto& n = e.as<NameRef>();
            if (n.name.parts.size() == 1 && !n.name.parts[0].quoted &&
                (n.name.parts[0].text == QLatin1String("SYSDATE") ||
                 n.name.parts[0].text == QLatin1String("USER")))
                return;
            // A column grouped under its qualified or unqualified name.
            for (const ExprPtr& g : q_.groupBy)
                if (g->kind == Expr::Kind::Name && sameColumn(g->as<NameRef>().name, n.name))
                    return;
            refuse(e.pos);
        }
        case Expr::Kind::Star:
            refuse(e.pos);
        case Expr::Kind::Call:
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

    void checkOrderItem(const Expr& e) const {
        if (e.kind == Expr::Kind::Literal)
            return; // a position
        if (e.kind == Expr::Kind::Name && e.as<NameRef>().name.parts.size() == 1 &&
            aliases_.contains(e.as<NameRef>().name.parts[0].text))
            return;
        check(e);
    }

    [[noreturn]] void refuse(Position at) const {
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
        return a.parts.size() == 1 || b.parts.size() == 1 || a.joined() == b.joined();
    }

    const Query& q_;
    QSet<QString> aliases_;
};

} // namespace

bool isAggregate(const Call& c) {
    if (c.over || c.name.parts.size() != 1 || c.name.parts[0].quoted)
        return false;
    const BuiltinFunction* f = builtinFunction(c.name.parts[0].text);
    return f && f->aggregate;
}

void checkGrouping(const Query& block) {
    if (block.isSetOperation())
        return;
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

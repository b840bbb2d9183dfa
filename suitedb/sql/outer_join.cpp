// The (+) outer-join rewrite on the syntax tree.
#include "suitedb/sql/outer_join.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace korva::suitedb::sql {

namespace {

// Turns the (+) marks of a WHERE into LEFT JOINs by editing the syntax tree in place.
// rewriteOuterJoins() splits WHERE into its AND parts, files each marked part under the alias its
// marks name, and keeps the rest for the new WHERE. It then places the unmarked FROM items first
// and adds each marked item once everything its conditions name is already placed. The helpers
// walk the tree to find marks, ORs and qualifiers, and a query that can't be expressed this way
// ends in a ParseError with (+) as its near text.
[[noreturn]] void refuse(int code, const QString& text, Position at) {
    throw ParseError(code, text, at, QStringLiteral("(+)"));
}

[[noreturn]] void unimplemented(const QString& what, Position at) {
    refuse(OraError::Unimplemented, QStringLiteral("unimplemented feature: %1").arg(what), at);
}

// forEachChild() hands out const nodes; the const_cast is allowed because the root came in as
// non-const, and the caller needs to clear the marks it gets.
void collectMarks(Expr& e, std::vector<NameRef*>& out) {
    if (e.kind == Expr::Kind::Name && e.as<NameRef>().outerJoin)
        out.push_back(&e.as<NameRef>());
    forEachChild(e, [&out](const Expr& c) { collectMarks(const_cast<Expr&>(c), out); });
}

const Binary* firstOr(const Expr& e) {
    if (e.kind == Expr::Kind::Binary && e.as<Binary>().op == Binary::Op::Or)
        return &e.as<Binary>();
    const Binary* found = nullptr;
    forEachChild(e, [&found](const Expr& c) {
        if (!found)
            found = firstOr(c);
    });
    return found;
}

// Takes the tree apart: the AND nodes are dropped and their operands kept in written order. An OR
// is not split, so a AND (b OR c) gives two parts, a and b OR c.
void splitConjuncts(ExprPtr e, std::vector<ExprPtr>& out) {
    if (e->kind == Expr::Kind::Binary && e->as<Binary>().op == Binary::Op::And) {
        auto& b = e->as<Binary>();
        splitConjuncts(std::move(b.left), out);
        splitConjuncts(std::move(b.right), out);
        return;
    }
    out.push_back(std::move(e));
}

// Builds an AND chain that leans left, as the parser does: three parts give (a AND b) AND c. No
// parts give null, which the caller stores as "no WHERE".
ExprPtr conjunction(std::vector<ExprPtr> parts) {
    ExprPtr out;
    for (ExprPtr& p : parts) {
        if (!out) {
            out = std::move(p);
            continue;
        }
        const Position at = out->pos;
        out = std::make_unique<Binary>(at, Binary::Op::And, std::move(out), std::move(p));
    }
    return out;
}

// The name a FROM item's columns are qualified with.
QString itemAlias(const TableRef& t, Position mark) {
    if (t.alias)
        return t.alias->text;
    if (t.kind == TableRef::Kind::Table && !t.table.parts.empty())
        return t.table.parts.back().text;
    unimplemented(QStringLiteral("(+) with a FROM item that has no alias"), mark);
}

// Aliases that qualify a column somewhere in `e` (not inside sub-queries).
void qualifiers(const Expr& e, QStringList& out) {
    // The alias is the last part but one: hr.emp.id yields emp. A bare column adds nothing, so it
    // doesn't affect the join order.
    if (e.kind == Expr::Kind::Name && e.as<NameRef>().name.parts.size() >= 2)
        out.push_back(e.as<NameRef>().name.parts[e.as<NameRef>().name.parts.size() - 2].text);
    forEachChild(e, [&out](const Expr& c) { qualifiers(c, out); });
}

} // namespace

bool hasOuterJoinMark(const Expr& e) {
    if (e.kind == Expr::Kind::Name && e.as<NameRef>().outerJoin)
        return true;
    bool found = false;
    forEachChild(e, [&found](const Expr& c) { found = found || hasOuterJoinMark(c); });
    return found;
}

void rewriteOuterJoins(Query& block) {
    if (block.kind != Query::Kind::Select || !block.where || !hasOuterJoinMark(*block.where))
        return;
    std::vector<ExprPtr> conjuncts;
    // WHERE is moved out here, so after a later throw the block no longer has its condition.
    splitConjuncts(std::move(block.where), conjuncts);

    std::vector<NameRef*> firstMarks;
    for (const ExprPtr& c : conjuncts)
        collectMarks(*c, firstMarks);
    const Position firstMark = firstMarks.front()->pos;
    QStringList aliases;
    for (const TableRefPtr& t : block.from) {
        if (t->kind == TableRef::Kind::Join)
            unimplemented(QStringLiteral("(+) outer join together with JOIN"), firstMark);
        aliases.push_back(itemAlias(*t, firstMark));
    }

    std::map<QString, std::vector<ExprPtr>> outerConditions;
    std::vector<ExprPtr> remaining;
    for (ExprPtr& c : conjuncts) {
        std::vector<NameRef*> marks;
        collectMarks(*c, marks);
        if (marks.empty()) {
            remaining.push_back(std::move(c));
            continue;
        }
        if (firstOr(*c))
            unimplemented(QStringLiteral("(+) outer join in a condition with OR"), marks[0]->pos);
        QString outer;
        for (NameRef* m : marks) {
            if (m->name.parts.size() < 2)
                unimplemented(QStringLiteral("(+) on a column without its table alias"), m->pos);
            const QString alias = m->name.parts[m->name.parts.size() - 2].text;
            // One condition can mark the same alias more than once, as in b.x(+) = b.y(+), but a
            // second alias is refused, because the condition goes into a single ON.
            if (!outer.isEmpty() && outer != alias)
                refuse(OraError::OneOuterJoinedTable,
                       QStringLiteral("a predicate may reference only one outer-joined table"),
                       m->pos);
            outer = alias;
            m->outerJoin = false;
        }
        if (!aliases.contains(outer))
            refuse(OraError::InvalidIdentifier,
                   QStringLiteral("\"%1\": invalid identifier").arg(outer), marks[0]->pos);
        outerConditions[outer].push_back(std::move(c));
    }

    // Order the outer tables so that each ON names only tables joined before it.
    std::vector<std::size_t> inner, pending, ordered;
    for (std::size_t k = 0; k < block.from.size(); ++k)
        (outerConditions.count(aliases[static_cast<qsizetype>(k)]) ? pending : inner).push_back(k);
    // With no unmarked item there is nothing to start the chain from. Two tables outer-joined to
    // each other and nothing else end here, not in the cycle error below.
    if (inner.empty())
        unimplemented(QStringLiteral("(+) on every table of the FROM list"), firstMark);
    QStringList placed;
    for (std::size_t k : inner)
        placed.push_back(aliases[static_cast<qsizetype>(k)]);
    // Passes over the pending items repeat; each must place at least one, or the rest wait on each
    // other. For FROM a, b, c WHERE a.x = b.x(+) AND b.y = c.y(+), a is placed at the start, b
    // names only a and itself, then c finds b placed in the same pass.
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const QString alias = aliases[static_cast<qsizetype>(*it)];
            QStringList named;
            for (const ExprPtr& c : outerConditions[alias])
                qualifiers(*c, named);
            // An alias this FROM list lacks, such as one of an enclosing query, doesn't hold an
            // item back.
            const bool ready = std::all_of(named.begin(), named.end(), [&](const QString& n) {
                return n == alias || !aliases.contains(n) || placed.contains(n);
            });
            if (ready) {
                ordered.push_back(*it);
                placed.push_back(alias);
                it = pending.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        if (!progress)
            refuse(OraError::MutualOuterJoin,
                   QStringLiteral("two tables cannot be outer-joined to each other"), firstMark);
    }

    // One left-deep join: the inner items crossed, then each outer one LEFT JOINed, so that
    // every ON sees all the tables before it in any dialect.
    std::vector<TableRefPtr> items = std::move(block.from);
    block.from.clear();
    auto join = [](TableRef::JoinType type, TableRefPtr left, TableRefPtr right) {
        auto j = std::make_unique<TableRef>(TableRef::Kind::Join, right->pos);
        j->joinType = type;
        j->left = std::move(left);
        j->right = std::move(right);
        return j;
    };
    TableRefPtr chain = std::move(items[inner.front()]);
    for (std::size_t n = 1; n < inner.size(); ++n)
        chain = join(TableRef::JoinType::Cross, std::move(chain), std::move(items[inner[n]]));
    for (std::size_t k : ordered) {
        const QString alias = aliases[static_cast<qsizetype>(k)];
        chain = join(TableRef::JoinType::Left, std::move(chain), std::move(items[k]));
        chain->on = conjunction(std::move(outerConditions[alias]));
    }
    block.from.push_back(std::move(chain));
    block.where = conjunction(std::move(remaining));
}

} // namespace korva::suitedb::sql

// The ROWNUM rewrite of one SELECT block.
#include "suitedb/sql/rownum.h"

#include "suitedb/sql/grouping.h"

namespace korva::suitedb::sql {

namespace {

// Turns ROWNUM bounds in a block's WHERE into its fetchFirst limit. rewriteRownumLimit() takes the
// condition apart with splitConjuncts(), offers each piece to takeLimit(), and joins the pieces
// that are not bounds back together with AND. Pieces are moved rather than copied, so the block is
// changed in place. Blocks where a limit would mean something else end in unimplemented(), which
// throws.
[[noreturn]] void unimplemented(const QString& what, Position at) {
    throw ParseError(OraError::Unimplemented, QStringLiteral("unimplemented feature: %1").arg(what),
                     at, QStringLiteral("ROWNUM"));
}

bool hasAggregate(const Query& q) {
    for (const SelectItem& i : q.items)
        if (i.expr->kind == Expr::Kind::Call && isAggregate(i.expr->as<Call>()))
            return true;
    return false;
}

// The limit a conjunct puts on ROWNUM, or null when it is not such a bound. Takes the bound
// expression out of the conjunct.
ExprPtr takeLimit(Expr& conjunct) {
    // Each return of null leaves the conjunct untouched, which the caller relies on when it puts
    // it back into WHERE.
    if (conjunct.kind != Expr::Kind::Binary)
        return nullptr;
    auto& b = conjunct.as<Binary>();
    Binary::Op op = b.op;
    ExprPtr* bound = nullptr;
    if (isRownum(*b.left)) {
        bound = &b.right;
    } else if (isRownum(*b.right)) {
        bound = &b.left;
        // n >= ROWNUM is ROWNUM <= n.
        if (op == Binary::Op::Ge)
            op = Binary::Op::Le;
        else if (op == Binary::Op::Gt)
            op = Binary::Op::Lt;
        else if (op != Binary::Op::Eq)
            return nullptr;
    } else {
        return nullptr;
    }
    // Read before the bound is moved away, because the nodes built below need the position.
    const Position at = (*bound)->pos;
    switch (op) {
    case Binary::Op::Le:
        return std::move(*bound);
    case Binary::Op::Lt:
        // Row numbers are whole, so ROWNUM < 5 becomes the limit 5 - 1. The subtraction is built
        // as a tree because the bound may be any expression, not just a literal.
        return std::make_unique<Binary>(
            at, Binary::Op::Sub, std::move(*bound),
            std::make_unique<Literal>(at, Literal::Type::Number, QStringLiteral("1")));
    case Binary::Op::Eq:
        // Only the literal spelled 1 qualifies. ROWNUM = 2 stays a condition, since no row can be
        // second before a first one has passed.
        if ((*bound)->kind == Expr::Kind::Literal &&
            (*bound)->as<Literal>().type == Literal::Type::Number &&
            (*bound)->as<Literal>().value == QLatin1String("1"))
            return std::move(*bound);
        return nullptr;
    default:
        return nullptr;
    }
}

// Goes left before right, so a AND b AND c comes out in written order. An OR is not opened: a
// ROWNUM beneath it stays inside its conjunct. The expression must not be null.
void splitConjuncts(ExprPtr e, std::vector<ExprPtr>& out) {
    if (e->kind == Expr::Kind::Binary && e->as<Binary>().op == Binary::Op::And) {
        splitConjuncts(std::move(e->as<Binary>().left), out);
        splitConjuncts(std::move(e->as<Binary>().right), out);
        return;
    }
    out.push_back(std::move(e));
}

} // namespace

bool isRownum(const Expr& e) {
    return e.kind == Expr::Kind::Name && e.as<NameRef>().name.parts.size() == 1 &&
           e.as<NameRef>().name.parts[0].is("ROWNUM");
}

void rewriteRownumLimit(Query& block) {
    if (block.isSetOperation() || !block.where)
        return;
    std::vector<ExprPtr> conjuncts;
    // This empties block.where, so after a throw from the loop below the block has lost its
    // condition and must not be used further.
    splitConjuncts(std::move(block.where), conjuncts);
    ExprPtr where;
    for (ExprPtr& c : conjuncts) {
        const Position at = c->pos;
        if (ExprPtr limit = takeLimit(*c)) {
            // Tested only once a bound is found, so sorted or grouped blocks without one pass
            // through unchanged.
            if (!block.orderBy.empty() || !block.groupBy.empty() || block.having ||
                block.distinct || hasAggregate(block))
                unimplemented(QStringLiteral("ROWNUM in a query that sorts, groups or removes "
                                             "duplicates (use an inline view)"),
                              at);
            // Also catches a second bound, since the first has already filled fetchFirst: ROWNUM
            // <= 5 AND ROWNUM <= 3 throws at the second.
            if (block.fetchFirst)
                unimplemented(QStringLiteral("ROWNUM with FETCH FIRST"), at);
            block.fetchFirst = std::move(limit);
            continue;
        }
        where = where ? std::make_unique<Binary>(where->pos, Binary::Op::And, std::move(where),
                                                 std::move(c))
                      : std::move(c);
    }
    // Stays null when every conjunct was a bound, leaving the block without a WHERE.
    block.where = std::move(where);
}

} // namespace korva::suitedb::sql

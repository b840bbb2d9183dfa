// The syntax tree's out-of-line parts: destructors of nodes that own queries, precedences.
#include "suitedb/sql/syntax_tree.h"

#include <QStringList>

namespace korva::suitedb::sql {

// Supplies the parts of the syntax tree that need complete node types: name joining, destructors,
// operator texts, binding strengths and a one-level walk over an expression's children. Precedence
// and the walk both switch on `kind` and then downcast with the unchecked `as<T>()`, so `kind` and
// the real derived type must agree. The walk doesn't recurse: a visitor that wants the whole tree
// calls `forEachChild` again on what it is given.
QString QualifiedName::joined() const {
    QStringList out;
    for (const Identifier& p : parts)
        out.push_back(p.text);
    // No parts give an empty string. Quotes are dropped, so a quoted part that itself holds a dot
    // reads like two parts.
    return out.join(u'.');
}

// Defaulted here because destroying a `unique_ptr` needs the complete pointee, and `Query` is only
// forward-declared where the header declares `Expr`.
Expr::~Expr() = default;
Statement::~Statement() = default;
TableRef::~TableRef() = default;
Query::~Query() = default;

// A constructor can also have to destroy members already built, so it needs the complete `Query`
// just as the destructor does.
InQuery::InQuery(Position p, bool n, ExprPtr v, QueryPtr q)
    : Expr(Kind::InQuery, p), negated(n), value(std::move(v)), query(std::move(q)) {}
InQuery::~InQuery() = default;
Exists::Exists(Position p, QueryPtr q) : Expr(Kind::Exists, p), query(std::move(q)) {}
Exists::~Exists() = default;
Subquery::Subquery(Position p, QueryPtr q) : Expr(Kind::Subquery, p), query(std::move(q)) {}
Subquery::~Subquery() = default;
SelectStatement::SelectStatement(Position p, QueryPtr q)
    : Statement(Kind::Select, p), query(std::move(q)) {}
SelectStatement::~SelectStatement() = default;
InsertStatement::~InsertStatement() = default;
CreateViewStatement::~CreateViewStatement() = default;

Precedence Binary::precedenceOf(Op op) {
    switch (op) {
    case Op::Or:
        return Precedence::Or;
    case Op::And:
        return Precedence::And;
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
        return Precedence::Comparison;
    case Op::Add:
    case Op::Sub:
    case Op::Concat:
        return Precedence::Additive;
    case Op::Mul:
    case Op::Div:
        return Precedence::Multiplicative;
    }
    // Reached only by a value outside the enumerators; each `Op` has a case above.
    return Precedence::Primary;
}

const char* Binary::text(Op op) {
    // Indexed by the enumerator's value, so the order must match `Op`: `Concat` is 10 and finds
    // "||". A new operator needs its text at the same place.
    static const char* const texts[] = {"OR", "AND", "=", "<>", "<", "<=", ">",
                                        ">=", "+",   "-", "||", "*", "/"};
    return texts[static_cast<int>(op)];
}

Precedence Expr::precedence() const {
    switch (kind) {
    case Kind::Unary:
        // NOT binds weaker than a comparison, so `NOT a = b` negates the whole comparison, while a
        // sign binds tighter than `*`.
        return as<Unary>().op == Unary::Op::Not ? Precedence::Not : Precedence::Unary;
    case Kind::Binary:
        return Binary::precedenceOf(as<Binary>().op);
    case Kind::Between:
    case Kind::InList:
    case Kind::InQuery:
    case Kind::Like:
    case Kind::IsNull:
        return Precedence::Comparison;
    // A new kind that binds weaker than a primary needs its own case, or it would be printed
    // without its parentheses.
    default:
        return Precedence::Primary;
    }
}

void forEachChild(const Expr& e, const std::function<void(const Expr&)>& f) {
    switch (e.kind) {
    case Expr::Kind::Unary:
        f(*e.as<Unary>().operand);
        break;
    case Expr::Kind::Binary:
        f(*e.as<Binary>().left);
        f(*e.as<Binary>().right);
        break;
    case Expr::Kind::Between:
        f(*e.as<Between>().value);
        f(*e.as<Between>().low);
        f(*e.as<Between>().high);
        break;
    case Expr::Kind::InList:
        f(*e.as<InList>().value);
        for (const ExprPtr& x : e.as<InList>().list)
            f(*x);
        break;
    // Only the tested value is visited; the sub-query's expressions belong to another scope.
    case Expr::Kind::InQuery:
        f(*e.as<InQuery>().value);
        break;
    case Expr::Kind::Like:
        f(*e.as<Like>().value);
        f(*e.as<Like>().pattern);
        if (e.as<Like>().escape)
            f(*e.as<Like>().escape);
        break;
    case Expr::Kind::IsNull:
        f(*e.as<IsNull>().value);
        break;
    case Expr::Kind::Case: {
        const auto& c = e.as<Case>();
        if (c.operand)
            f(*c.operand);
        // Visits follow the written order: `CASE x WHEN a THEN b ELSE c END` gives x, a, b, c.
        for (const Case::When& w : c.whens) {
            f(*w.condition);
            f(*w.result);
        }
        if (c.otherwise)
            f(*c.otherwise);
        break;
    }
    case Expr::Kind::Call: {
        const auto& c = e.as<Call>();
        for (const ExprPtr& x : c.args)
            f(*x);
        if (c.keep)
            for (const OrderItem& o : c.keep->orderBy)
                f(*o.expr);
        if (c.over) {
            for (const ExprPtr& x : c.over->partitionBy)
                f(*x);
            for (const OrderItem& o : c.over->orderBy)
                f(*o.expr);
        }
        break;
    }
    case Expr::Kind::Cast:
        f(*e.as<Cast>().value);
        break;
    case Expr::Kind::Row:
        for (const ExprPtr& x : e.as<RowValue>().items)
            f(*x);
        break;
    // Literals, names, binds and stars have no children; EXISTS and scalar sub-queries hold only a
    // query, which the caller must enter itself.
    default:
        break;
    }
}

} // namespace korva::suitedb::sql

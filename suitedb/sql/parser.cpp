// Recursive-descent parser of the Oracle dialect: statements, queries, expressions.
#include "suitedb/sql/parser.h"

#include "suitedb/sql/lexer.h"

#include <QSet>
#include <algorithm>
#include <deque>
#include <span>

namespace korva::suitedb::sql {

namespace {

using detail::Lexer;
using detail::Token;
using namespace OraError;

// Nesting allowed in one statement: parentheses, sub-queries, NOT and unary chains, and the
// length of operator, set-operator and join chains, which make the tree as deep. Far above what
// any statement of the suite needs; it keeps recursion (parsing, printing, freeing) bounded.
constexpr int kMaxDepth = 400;

constexpr int PlsqlError = 6550; // PL/SQL compilation error (the text holds the PLS code)

// Oracle's reserved words: never names or aliases without quotes.
const QSet<QString>& reservedWords() {
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"ACCESS",     "ADD",        "ALL",        "ALTER",      "AND",       "ANY",
              "AS",         "ASC",        "AUDIT",      "BETWEEN",    "BY",        "CHAR",
              "CHECK",      "CLUSTER",    "COLUMN",     "COMMENT",    "COMPRESS",  "CONNECT",
              "CREATE",     "CURRENT",    "DATE",       "DECIMAL",    "DEFAULT",   "DELETE",
              "DESC",       "DISTINCT",   "DROP",       "ELSE",       "EXCLUSIVE", "EXISTS",
              "FILE",       "FLOAT",      "FOR",        "FROM",       "GRANT",     "GROUP",
              "HAVING",     "IDENTIFIED", "IMMEDIATE",  "IN",         "INCREMENT", "INDEX",
              "INITIAL",    "INSERT",     "INTEGER",    "INTERSECT",  "INTO",      "IS",
              "LIKE",       "LOCK",       "LONG",       "MAXEXTENTS", "MINUS",     "MODE",
              "MODIFY",     "NOAUDIT",    "NOCOMPRESS", "NOT",        "NOWAIT",    "NULL",
              "NUMBER",     "OF",         "OFFLINE",    "ON",         "ONLINE",    "OPTION",
              "OR",         "ORDER",      "PCTFREE",    "PRIOR",      "PUBLIC",    "RAW",
              "RENAME",     "RESOURCE",   "REVOKE",     "ROW",        "ROWS",      "SELECT",
              "SESSION",    "SET",        "SHARE",      "SIZE",       "SMALLINT",  "START",
              "SUCCESSFUL", "SYNONYM",    "TABLE",      "THEN",       "TO",        "TRIGGER",
              "UID",        "UNION",      "UNIQUE",     "UPDATE",     "VALIDATE",  "VALUES",
              "VARCHAR",    "VARCHAR2",   "VIEW",       "WHENEVER",   "WHERE",     "WITH",
              "CASE",       "WHEN",       "END"})
            s.insert(QLatin1String(w));
        return s;
    }();
    return words;
}

// Words that end a FROM item or a select item rather than being its alias.
const QSet<QString>& clauseWords() {
    // Only atAlias() asks this set, so these words still work as names: SELECT limit FROM t reads
    // a column. Without it, FROM t LEFT JOIN u would take LEFT as the alias of t.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"JOIN",  "INNER",     "LEFT",   "RIGHT",     "FULL",   "CROSS", "NATURAL", "OUTER",
              "USING", "FETCH",     "OFFSET", "RETURNING", "RETURN", "LOG",   "PIVOT",   "UNPIVOT",
              "MODEL", "PARTITION", "SAMPLE", "WINDOW",    "EXCEPT", "LIMIT"})
            s.insert(QLatin1String(w));
        return s;
    }();
    return words;
}

// A quoted name is never reserved, so "DATE" in quotes can name a column while plain DATE can't.
bool isReserved(const Token& t) {
    return t.kind == Token::Word && reservedWords().contains(t.text);
}

// Reads one statement or one expression by recursive descent. statement() picks a method by the
// first word; that method consumes its own keyword, then calls query() and expr() for the parts,
// and these call each other for sub-queries. Tokens come from the lexer on demand through peek(),
// and take() moves past them. A method that can't go on throws ParseError, with separate wording
// for Oracle syntax that is known but not supported. An instance serves one parse, because the
// position and secretStart_ are not reset.
class Parser {
public:
    // text_ refers to the caller's string, which must outlive the parser; setRole() and ignored()
    // cut pieces out of it by offset.
    explicit Parser(const QString& text) : text_(text), lexer_(text) {}

    StatementPtr topStatement();
    ExprPtr topExpression();
    qsizetype secretStart() const { return secretStart_; }

private:
    // ---- tokens
    const Token& peek(std::size_t k = 0) {
        // Reads tokens only as far as asked and keeps them all in buf_. setRole() relies on the
        // first, since the text after BY must not reach the lexer; privilegeGrant() relies on the
        // second to step back.
        while (buf_.size() <= pos_ + k) {
            // Looking beyond the last token gives End again however large k is, so callers need no
            // length check before looking ahead.
            if (!buf_.empty() && buf_.back().kind == Token::End)
                return buf_.back();
            buf_.push_back(lexer_.next());
        }
        return buf_[pos_ + k];
    }
    // Returns a copy and doesn't step over End: a rule that takes one token too many meets End
    // again.
    Token take() {
        Token t = peek();
        if (t.kind != Token::End)
            ++pos_;
        return t;
    }
    bool atWord(const char* w, std::size_t k = 0) { return peek(k).isWord(w); }
    bool atOp(const char* o, std::size_t k = 0) { return peek(k).isOp(o); }
    bool acceptWord(const char* w) {
        if (!atWord(w))
            return false;
        take();
        return true;
    }
    bool acceptOp(const char* o) {
        if (!atOp(o))
            return false;
        take();
        return true;
    }
    // Some clauses have an error number of their own in Oracle, so the caller may pass it: a
    // missing SET in UPDATE is raised as 971.
    Token expectWord(const char* w, int code = MissingKeyword,
                     const char* text = "missing keyword") {
        if (!atWord(w))
            fail(code, QLatin1String(text));
        return take();
    }
    Token expectOp(const char* o) {
        if (atOp(o))
            return take();
        // Only the two parentheses have their own error; a different operator would be reported as
        // a missing keyword.
        if (QLatin1String(o) == QLatin1String(")"))
            fail(MissingRightParen, QStringLiteral("missing right parenthesis"));
        if (QLatin1String(o) == QLatin1String("("))
            fail(MissingLeftParen, QStringLiteral("missing left parenthesis"));
        fail(MissingKeyword, QStringLiteral("missing keyword"));
    }

    // ---- errors
    [[noreturn]] void failAt(const Token& t, int code, const QString& text) {
        // At the end there is no token to quote, so the near text stays empty and atEnd is set,
        // which makes the message say so.
        if (t.kind == Token::End)
            throw ParseError(code, text, t.pos, QString(), true);
        throw ParseError(code, text, t.pos, t.display());
    }
    [[noreturn]] void fail(int code, const QString& text) { failAt(peek(), code, text); }
    [[noreturn]] void unimplementedAt(const Token& t, const QString& what) {
        throw ParseError(Unimplemented, QStringLiteral("unimplemented feature: %1").arg(what),
                         t.pos, QString());
    }
    [[noreturn]] void unimplemented(const QString& what) { unimplementedAt(peek(), what); }
    [[noreturn]] void missingExpression() {
        fail(MissingExpression, QStringLiteral("missing expression"));
    }

    // ---- depth
    void deeper() {
        // Raised before the test, so 400 levels pass and the 401st is refused.
        if (++depth_ > kMaxDepth)
            fail(InvalidStatement, QStringLiteral("invalid SQL statement: nested too deeply"));
    }
    // Holds one level for as long as the enclosing scope lives, also when an exception leaves it.
    // Copying is off because each copy would give the level back once more.
    struct Nest {
        explicit Nest(Parser& p) : parser(p) { p.deeper(); }
        ~Nest() { --parser.depth_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        Parser& parser;
    };
    // A chain (a + b + c, t1 JOIN t2 JOIN t3) deepens the tree by one per link.
    struct Chain {
        explicit Chain(Parser& p) : parser(p) {}
        ~Chain() { parser.depth_ -= links; }
        Chain(const Chain&) = delete;
        Chain& operator=(const Chain&) = delete;
        void link() {
            // Counted before deeper(), which may throw: the destructor then returns this link too
            // and depth_ stays balanced.
            ++links;
            parser.deeper();
        }
        Parser& parser;
        int links = 0;
    };

    // ---- names
    Identifier identifier(int code = InvalidIdentifier, const char* text = "invalid identifier") {
        const Token& t = peek();
        // A quoted name passes whatever it spells; an unquoted one must not be reserved. The
        // quoted flag travels with the identifier, so later code can tell "emp" in quotes from a
        // plain emp.
        if (t.kind == Token::QuotedName || (t.kind == Token::Word && !isReserved(t))) {
            Token tok = take();
            return Identifier{tok.text, tok.kind == Token::QuotedName, tok.pos};
        }
        fail(code, QLatin1String(text));
    }
    QualifiedName qualifiedName(int code = InvalidIdentifier,
                                const char* text = "invalid identifier") {
        QualifiedName n;
        n.parts.push_back(identifier(code, text));
        // After a dot reserved words are let through: hr.comment has two parts, though COMMENT
        // alone is refused. The dot is taken only when a name follows, which leaves the dot and
        // star of t.* for selectItem().
        while (atOp(".") && (peek(1).kind == Token::Word || peek(1).kind == Token::QuotedName)) {
            take();
            Token tok = take();
            n.parts.push_back(Identifier{tok.text, tok.kind == Token::QuotedName, tok.pos});
        }
        return n;
    }
    // `ON DELETE CASCADE | SET NULL` of a foreign key, empty when absent.
    QString onDeleteAction() {
        if (!acceptWord("ON"))
            return QString();
        expectWord("DELETE");
        if (acceptWord("CASCADE"))
            return QStringLiteral("CASCADE");
        if (acceptWord("SET") && acceptWord("NULL"))
            return QStringLiteral("SET NULL");
        fail(MissingKeyword, QStringLiteral("missing keyword"));
    }
    bool atAlias() {
        // An alias without AS has to avoid the clause words as well: in SELECT a limit, LIMIT
        // isn't taken as the alias, while SELECT a AS limit is accepted because identifier()
        // checks reserved words alone.
        const Token& t = peek();
        return t.kind == Token::QuotedName ||
               (t.kind == Token::Word && !isReserved(t) && !clauseWords().contains(t.text));
    }
    std::vector<Identifier> identifierList() {
        expectOp("(");
        std::vector<Identifier> out;
        do
            out.push_back(identifier());
        while (acceptOp(","));
        expectOp(")");
        return out;
    }

    // ---- expressions
    ExprPtr expr() { return orExpr(); }
    // These methods form the precedence ladder, loosest first, each reading its operands through
    // the next: OR, AND, NOT, comparisons, then + - and ||, then * and /, then signs and single
    // values. So a OR b AND c becomes a OR (b AND c).
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr predicate();
    ExprPtr additive();
    ExprPtr multiplicative();
    struct OperatorSpelling {
        const char* text;
        Binary::Op op;
    };
    /// One precedence level of left-associative binary operators over `operand`'s level.
    ExprPtr leftAssociative(std::span<const OperatorSpelling> ops, ExprPtr (Parser::*operand)());
    ExprPtr unary();
    ExprPtr primary();
    ExprPtr call(QualifiedName name);
    ExprPtr caseExpr();
    ExprList exprList() {
        ExprList out;
        do
            out.push_back(expr());
        while (acceptOp(","));
        return out;
    }
    /// GROUP BY's items: expressions, ROLLUP(...) and CUBE(...) (read as calls), and
    /// GROUPING SETS (...), a call of that name whose sets are rows, `()` the empty one.
    ExprList groupByList();
    TypeName typeName();
    OrderItem orderItem();
    std::vector<OrderItem> orderItems() {
        std::vector<OrderItem> out;
        do
            out.push_back(orderItem());
        while (acceptOp(","));
        return out;
    }
    Window window();
    FrameBound frameBound();
    bool atQueryStart() { return atWord("SELECT") || atWord("WITH"); }

    // ---- queries
    QueryPtr query();
    QueryPtr queryTerm();
    QueryPtr queryBlock();
    SelectItem selectItem();
    TableRefPtr tableRef();
    TableRefPtr tablePrimary();

    // ---- statements
    StatementPtr statement();
    StatementPtr insert();
    StatementPtr update();
    StatementPtr remove();
    StatementPtr block();
    StatementPtr blockStatement();
    StatementPtr create();
    StatementPtr createSequence(Position start);
    StatementPtr createTable(Position pos, bool global);
    StatementPtr createIndex(Position pos, bool unique);
    StatementPtr createView(Position pos, bool orReplace, bool force);
    StatementPtr drop();
    StatementPtr alter();
    StatementPtr setRole();
    StatementPtr ignored();
    std::optional<PrivilegeGrant> privilegeGrant();
    QString password();
    // Called at the end of INSERT, UPDATE and DELETE, where these clauses would follow. ERRORS is
    // checked as well, so that a stray LOG gets the ordinary error.
    void refuseReturning() {
        if (atWord("RETURNING") || atWord("RETURN"))
            unimplemented(QStringLiteral("RETURNING"));
        if (atWord("LOG") && atWord("ERRORS", 1))
            unimplemented(QStringLiteral("LOG ERRORS"));
    }

    const QString& text_;
    Lexer lexer_;
    std::deque<Token> buf_; // a deque: look-ahead keeps references to earlier tokens valid
    std::size_t pos_ = 0;
    // Levels open now, not the deepest reached: Nest and Chain give theirs back when a construct
    // is complete, so many shallow sub-queries side by side do not add up.
    int depth_ = 0;
    // Text offset from which a password may begin, -1 while none has been met. parseStatement()
    // compares error positions with it.
    qsizetype secretStart_ = -1;
};

// ---------------------------------------------------------------- expressions

ExprPtr Parser::orExpr() {
    ExprPtr left = andExpr();
    Chain chain(*this);
    // Leans left: a OR b OR c becomes (a OR b) OR c, and each node takes the position of its
    // leftmost operand.
    while (atWord("OR")) {
        take();
        chain.link();
        ExprPtr right = andExpr();
        const Position p = left->pos;
        left = std::make_unique<Binary>(p, Binary::Op::Or, std::move(left), std::move(right));
    }
    return left;
}

ExprPtr Parser::andExpr() {
    ExprPtr left = notExpr();
    Chain chain(*this);
    // BETWEEN's own AND doesn't reach this loop: predicate() has consumed it by then.
    while (atWord("AND")) {
        take();
        chain.link();
        ExprPtr right = notExpr();
        const Position p = left->pos;
        left = std::make_unique<Binary>(p, Binary::Op::And, std::move(left), std::move(right));
    }
    return left;
}

ExprPtr Parser::notExpr() {
    // NOT binds looser than a comparison: NOT a = 1 negates the whole of a = 1. The method calls
    // itself, so NOT NOT a works and each NOT costs one level of depth.
    if (atWord("NOT")) {
        const Token t = take();
        Nest nest(*this);
        return std::make_unique<Unary>(t.pos, Unary::Op::Not, notExpr());
    }
    return predicate();
}

ExprPtr Parser::predicate() {
    // Reads a value and at most one test after it; in a = b = c the second = is left unread, which
    // ends in an error further up.
    ExprPtr left = additive();
    const Position p = left->pos;
    const Token& t = peek();
    if (t.kind == Token::Op) {
        static const std::pair<const char*, Binary::Op> comparisons[] = {
            {"=", Binary::Op::Eq},  {"<>", Binary::Op::Ne}, {"<", Binary::Op::Lt},
            {"<=", Binary::Op::Le}, {">", Binary::Op::Gt},  {">=", Binary::Op::Ge}};
        for (const auto& [text, op] : comparisons) {
            if (t.text != QLatin1String(text))
                continue;
            take();
            // SOME isn't reserved, so without this test = SOME (...) would be read as a call of a
            // function with that name.
            if (atWord("ANY") || atWord("ALL") || atWord("SOME"))
                unimplemented(QStringLiteral("%1 comparison").arg(peek().text));
            Chain chain(*this);
            chain.link();
            return std::make_unique<Binary>(p, op, std::move(left), additive());
        }
        // An operator that compares nothing, such as a closing parenthesis or a comma, belongs to
        // the caller, and the value is returned alone.
        return left;
    }
    bool negated = false;
    // NOT is taken only when IN, BETWEEN or LIKE follows. In a column definition with DEFAULT 0
    // NOT NULL the expression therefore stops at 0, and createTable() gets NOT NULL as a
    // constraint.
    if (atWord("NOT") && (atWord("IN", 1) || atWord("BETWEEN", 1) || atWord("LIKE", 1))) {
        take();
        negated = true;
    }
    Chain chain(*this);
    if (acceptWord("IN")) {
        chain.link();
        expectOp("(");
        if (atQueryStart()) {
            QueryPtr q = query();
            expectOp(")");
            return std::make_unique<InQuery>(p, negated, std::move(left), std::move(q));
        }
        if (atOp(")"))
            missingExpression();
        ExprList list = exprList();
        expectOp(")");
        return std::make_unique<InList>(p, negated, std::move(left), std::move(list));
    }
    if (acceptWord("BETWEEN")) {
        chain.link();
        // The bounds are read with additive(), a level below AND, so the AND between them is still
        // there for expectWord(). In a BETWEEN 1 AND 2 AND b = 3 the range is 1 to 2, and
        // andExpr() takes the second AND.
        ExprPtr low = additive();
        expectWord("AND");
        ExprPtr high = additive();
        return std::make_unique<Between>(p, negated, std::move(left), std::move(low),
                                         std::move(high));
    }
    if (acceptWord("LIKE")) {
        chain.link();
        ExprPtr pattern = additive();
        ExprPtr escape;
        if (acceptWord("ESCAPE"))
            escape = additive();
        return std::make_unique<Like>(p, negated, std::move(left), std::move(pattern),
                                      std::move(escape));
    }
    // This refuses the words as operators between two values; REGEXP_LIKE(a, b) starts an operand
    // and is read as a call by primary().
    if (atWord("LIKEC") || atWord("LIKE2") || atWord("LIKE4") || atWord("REGEXP_LIKE"))
        unimplemented(peek().text);
    if (acceptWord("IS")) {
        chain.link();
        const bool isNot = acceptWord("NOT");
        expectWord("NULL", 908, "missing NULL keyword");
        return std::make_unique<IsNull>(p, isNot, std::move(left));
    }
    // No test followed, so the plain value is returned; that lets expr() serve select items and
    // SET values as well as conditions.
    return left;
}

ExprPtr Parser::additive() {
    // The || operator shares the level of + and -, so a || b + c groups as (a || b) + c.
    static constexpr OperatorSpelling ops[] = {
        {"+", Binary::Op::Add}, {"-", Binary::Op::Sub}, {"||", Binary::Op::Concat}};
    return leftAssociative(ops, &Parser::multiplicative);
}

ExprPtr Parser::multiplicative() {
    static constexpr OperatorSpelling ops[] = {{"*", Binary::Op::Mul}, {"/", Binary::Op::Div}};
    return leftAssociative(ops, &Parser::unary);
}

ExprPtr Parser::leftAssociative(std::span<const OperatorSpelling> ops,
                                ExprPtr (Parser::*operand)()) {
    ExprPtr left = (this->*operand)();
    Chain chain(*this);
    for (;;) {
        // The operator is looked up in the level's table; the first token that isn't in it ends
        // the level and stays unread. Grouping is to the left, which matters for a - b - c: it
        // becomes (a - b) - c.
        const auto found = std::find_if(ops.begin(), ops.end(),
                                        [this](const OperatorSpelling& o) { return atOp(o.text); });
        if (found == ops.end())
            return left;
        take();
        chain.link();
        ExprPtr right = (this->*operand)();
        const Position p = left->pos;
        left = std::make_unique<Binary>(p, found->op, std::move(left), std::move(right));
    }
}

ExprPtr Parser::unary() {
    // A sign becomes a node of its own above the number: -5 is Minus over the literal 5. It binds
    // tighter than * and /, so -a * b is (-a) * b.
    if (atOp("-") || atOp("+")) {
        const Token t = take();
        Nest nest(*this);
        return std::make_unique<Unary>(t.pos, t.text == u'-' ? Unary::Op::Minus : Unary::Op::Plus,
                                       unary());
    }
    if (atWord("PRIOR"))
        unimplemented(QStringLiteral("PRIOR (CONNECT BY)"));
    return primary();
}

ExprPtr Parser::primary() {
    const Token& t = peek();
    // Chooses by the kind of the first token. Literals, binds and parentheses are complete in
    // their case; names leave the switch by break and are read below, where a following
    // parenthesis turns them into calls.
    switch (t.kind) {
    case Token::End:
        missingExpression();
    case Token::Number: {
        // Literals keep their text, so no digit of a long number is lost to a conversion here.
        Token tok = take();
        return std::make_unique<Literal>(tok.pos, Literal::Type::Number, tok.text);
    }
    case Token::String: {
        Token tok = take();
        return std::make_unique<Literal>(tok.pos, Literal::Type::String, tok.text);
    }
    case Token::Bind: {
        Token tok = take();
        return std::make_unique<BindRef>(tok.pos, tok.text, tok.raw);
    }
    case Token::Op: {
        if (!t.isOp("("))
            missingExpression();
        const Token open = take();
        Nest nest(*this);
        if (atQueryStart()) {
            QueryPtr q = query();
            expectOp(")");
            return std::make_unique<Subquery>(open.pos, std::move(q));
        }
        // Plain parentheses leave no node: (a + b) * c keeps its grouping through the shape of the
        // tree. With a comma inside they make a RowValue, as in (a, b).
        ExprPtr e = expr();
        if (atOp(",")) {
            ExprList items;
            items.push_back(std::move(e));
            while (acceptOp(","))
                items.push_back(expr());
            expectOp(")");
            return std::make_unique<RowValue>(open.pos, std::move(items));
        }
        expectOp(")");
        return e;
    }
    case Token::QuotedName:
        break;
    case Token::Word: {
        // The words handled in this case come before the reserved-word test because several of
        // them, such as NULL, CASE and EXISTS, are reserved yet may begin a value.
        if (t.isWord("NULL")) {
            Token tok = take();
            return std::make_unique<Literal>(tok.pos, Literal::Type::Null, QString());
        }
        if (t.isWord("CASE"))
            return caseExpr();
        if (t.isWord("EXISTS")) {
            const Token tok = take();
            Nest nest(*this);
            expectOp("(");
            QueryPtr q = query();
            expectOp(")");
            return std::make_unique<Exists>(tok.pos, std::move(q));
        }
        // DATE starts a literal only when a text follows; otherwise it falls to the reserved-word
        // test and is refused.
        if (t.isWord("DATE") && peek(1).kind == Token::String) {
            const Token tok = take();
            return std::make_unique<Literal>(tok.pos, Literal::Type::Date, take().text);
        }
        // The offsets must meet for a prefix: N'x' is one literal, while in n 'x' the text starts
        // after a blank and N is an ordinary name.
        if ((t.isWord("TIMESTAMP") || t.isWord("N") || t.isWord("Q") || t.isWord("NQ")) &&
            peek(1).kind == Token::String && peek(1).pos.offset == t.end)
            unimplemented(t.isWord("TIMESTAMP") ? QStringLiteral("TIMESTAMP literal")
                                                : QStringLiteral("%1'...' text").arg(t.text));
        if (t.isWord("TIMESTAMP") && peek(1).kind == Token::String)
            unimplemented(QStringLiteral("TIMESTAMP literal"));
        if (t.isWord("INTERVAL"))
            unimplemented(QStringLiteral("INTERVAL"));
        if (t.isWord("CURSOR") && atOp("(", 1))
            unimplemented(QStringLiteral("CURSOR expression"));
        // CAST holds a value, AS and a type, which no argument list could read, so it is parsed
        // here rather than in call().
        if (t.isWord("CAST") && atOp("(", 1)) {
            const Token tok = take();
            take();
            Nest nest(*this);
            if (atWord("MULTISET"))
                unimplemented(QStringLiteral("CAST MULTISET"));
            ExprPtr value = expr();
            expectWord("AS");
            TypeName type = typeName();
            expectOp(")");
            return std::make_unique<Cast>(tok.pos, std::move(value), std::move(type));
        }
        // DATE without a text, FROM, or a keyword such as THEN ends up here: a value was expected
        // and something else began.
        if (isReserved(t))
            missingExpression();
        break;
    }
    }
    QualifiedName name = qualifiedName();
    if (atOp("("))
        return call(std::move(name));
    const Position p = name.pos();
    auto ref = std::make_unique<NameRef>(p, std::move(name));
    // The lexer delivers (+) as one operator, so it isn't mistaken for the start of a call. The
    // flag is what rewriteOuterJoins() later looks for.
    if (acceptOp("(+)"))
        ref->outerJoin = true;
    return ref;
}

// The name has been read and the current token is the opening parenthesis. Handles ordinary
// argument lists, the odd forms of EXTRACT and TRIM, and the KEEP, WITHIN GROUP and OVER clauses
// that may follow.
ExprPtr Parser::call(QualifiedName name) {
    const Position p = name.pos();
    auto c = std::make_unique<Call>(p, std::move(name));
    const QString fn = c->name.joined();
    take(); // (
    Nest nest(*this);
    if (!atOp(")")) {
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
            c->distinct = true;
        else
            acceptWord("ALL");
        if (fn == QLatin1String("EXTRACT") && !c->distinct) {
            // EXTRACT(field FROM d): the field is a word, d the one argument.
            c->leadingWord = identifier().text;
            expectWord("FROM");
            c->withFrom = true;
            c->args.push_back(expr());
            expectOp(")");
            return c;
        }
        if (fn == QLatin1String("TRIM") && !c->distinct) {
            // TRIM([LEADING|TRAILING|BOTH] [c] FROM s): args are [c,] s.
            if (atWord("LEADING") || atWord("TRAILING") || atWord("BOTH")) {
                c->leadingWord = take().text;
                c->withFrom = true;
            }
            // After a leading word the character may be absent: TRIM(LEADING FROM s) gives one
            // argument, s, and TRIM(LEADING '0' FROM s) gives '0' and s. TRIM(s) passes through
            // the else branch with withFrom still false.
            if (c->withFrom && acceptWord("FROM")) {
                c->args.push_back(expr());
            } else {
                c->args.push_back(expr());
                if (acceptWord("FROM")) {
                    c->withFrom = true;
                    c->args.push_back(expr());
                } else if (c->withFrom) {
                    expectWord("FROM");
                }
            }
            expectOp(")");
            return c;
        }
        if (atOp("*") && atOp(")", 1)) {
            const Token star = take();
            c->args.push_back(std::make_unique<Star>(star.pos, QualifiedName{}));
        } else {
            for (;;) {
                c->args.push_back(expr());
                // The name before => has already been read as an expression by the time the arrow
                // shows, so the test sits behind expr().
                if (atOp("=>"))
                    unimplemented(QStringLiteral("named arguments"));
                // These words can follow a complete argument in Oracle's special forms; naming
                // them here gives a clearer refusal than a missing parenthesis would.
                if (atWord("FROM"))
                    unimplemented(QStringLiteral("%1 with FROM").arg(fn));
                if (atWord("IGNORE") || atWord("RESPECT"))
                    unimplemented(QStringLiteral("%1 NULLS").arg(peek().text));
                if (atWord("USING") || atWord("DEFAULT") || atWord("ON"))
                    unimplemented(QStringLiteral("%1 with %2").arg(fn, peek().text));
                if (!acceptOp(","))
                    break;
            }
        }
    }
    expectOp(")");
    // The three clauses are accepted in this fixed order, each at most once, as in MAX(a) KEEP
    // (DENSE_RANK LAST ORDER BY b) OVER (PARTITION BY c).
    if (acceptWord("KEEP")) {
        expectOp("(");
        expectWord("DENSE_RANK");
        Call::Keep keep;
        if (acceptWord("LAST"))
            keep.last = true;
        else
            expectWord("FIRST");
        expectWord("ORDER");
        expectWord("BY");
        keep.orderBy = orderItems();
        expectOp(")");
        c->keep = std::move(keep);
    }
    if (acceptWord("WITHIN")) {
        expectWord("GROUP");
        expectOp("(");
        expectWord("ORDER");
        expectWord("BY");
        c->withinGroup = orderItems();
        expectOp(")");
    }
    if (atWord("OVER")) {
        take();
        if (!atOp("("))
            unimplemented(QStringLiteral("named window"));
        take();
        c->over = window();
        expectOp(")");
    }
    return c;
}

ExprPtr Parser::caseExpr() {
    const Token tok = take();
    Nest nest(*this);
    auto c = std::make_unique<Case>(tok.pos);
    // CASE x WHEN 1 has an operand; CASE WHEN x = 1 leaves it null, and the WHEN parts are then
    // conditions in their own right.
    if (!atWord("WHEN"))
        c->operand = expr();
    while (acceptWord("WHEN")) {
        Case::When w;
        w.condition = expr();
        expectWord("THEN");
        w.result = expr();
        c->whens.push_back(std::move(w));
    }
    // The loop has just stopped at a token that isn't WHEN, so this call always throws.
    if (c->whens.empty())
        expectWord("WHEN");
    if (acceptWord("ELSE"))
        c->otherwise = expr();
    expectWord("END");
    return c;
}

TypeName Parser::typeName() {
    const Token& t = peek();
    // Any word will do, since NUMBER, DATE and VARCHAR2 are reserved and identifier() would refuse
    // them. The name isn't checked against a list of known types.
    if (t.kind != Token::Word)
        fail(902, QStringLiteral("invalid datatype"));
    TypeName type;
    type.pos = t.pos;
    type.name = take().text;
    if ((type.name == QLatin1String("DOUBLE") && atWord("PRECISION")) ||
        (type.name == QLatin1String("LONG") && atWord("RAW")))
        type.name += u' ' + take().text;
    if (atOp("(")) {
        take();
        do {
            QString arg;
            if (atOp("*") || atOp("-"))
                arg = take().text;
            if (peek().kind != Token::Number)
                fail(902, QStringLiteral("invalid datatype"));
            if (arg != QLatin1String("*"))
                arg += take().text;
            type.arguments.push_back(arg);
        } while (acceptOp(","));
        if (atWord("CHAR") || atWord("BYTE"))
            type.lengthSemantics = take().text;
        expectOp(")");
    }
    return type;
}

OrderItem Parser::orderItem() {
    OrderItem item;
    item.expr = expr();
    // A plain a and a ASC sort alike but are told apart by explicitDirection, so the written form
    // isn't lost.
    if (acceptWord("DESC")) {
        item.descending = true;
        item.explicitDirection = true;
    } else if (acceptWord("ASC")) {
        item.explicitDirection = true;
    }
    if (acceptWord("NULLS")) {
        if (acceptWord("FIRST"))
            item.nulls = OrderItem::Nulls::First;
        else if (acceptWord("LAST"))
            item.nulls = OrderItem::Nulls::Last;
        else
            fail(MissingKeyword, QStringLiteral("missing keyword"));
    }
    return item;
}

Window Parser::window() {
    Window w;
    // Each part is optional, and OVER () gives a Window with nothing set; the order PARTITION BY,
    // ORDER BY, frame is fixed.
    if (acceptWord("PARTITION")) {
        expectWord("BY");
        w.partitionBy = exprList();
    }
    if (acceptWord("ORDER")) {
        expectWord("BY");
        w.orderBy = orderItems();
    }
    if (atWord("ROWS") || atWord("RANGE")) {
        WindowFrame f;
        f.range = take().text == QLatin1String("RANGE");
        if (acceptWord("BETWEEN")) {
            f.start = frameBound();
            expectWord("AND");
            f.end = frameBound();
        } else {
            // A single bound such as ROWS 5 PRECEDING fills the start and leaves the end unset,
            // unlike the BETWEEN form.
            f.start = frameBound();
        }
        w.frame = std::move(f);
    }
    return w;
}

FrameBound Parser::frameBound() {
    FrameBound b;
    // UNBOUNDED isn't reserved, so it has to be tested before additive(), which would read it as a
    // column.
    if (acceptWord("UNBOUNDED")) {
        if (acceptWord("PRECEDING"))
            b.kind = FrameBound::Kind::UnboundedPreceding;
        else if (acceptWord("FOLLOWING"))
            b.kind = FrameBound::Kind::UnboundedFollowing;
        else
            fail(MissingKeyword, QStringLiteral("missing keyword"));
        return b;
    }
    if (acceptWord("CURRENT")) {
        expectWord("ROW");
        b.kind = FrameBound::Kind::CurrentRow;
        return b;
    }
    b.offset = additive();
    if (acceptWord("PRECEDING"))
        b.kind = FrameBound::Kind::Preceding;
    else if (acceptWord("FOLLOWING"))
        b.kind = FrameBound::Kind::Following;
    else
        fail(MissingKeyword, QStringLiteral("missing keyword"));
    return b;
}

// ---------------------------------------------------------------- queries

QueryPtr Parser::query() {
    // A query is a chain of terms with an optional WITH before it and an optional ORDER BY, OFFSET
    // and FETCH after it. Statements, sub-queries, views and WITH members all enter here, and
    // nested ones come back to this method, hence the level.
    Nest nest(*this);
    const Position start = peek().pos;
    std::vector<CommonTable> with;
    if (acceptWord("WITH")) {
        if (atWord("FUNCTION") || atWord("PROCEDURE"))
            unimplemented(QStringLiteral("WITH %1").arg(peek().text));
        do {
            CommonTable ct;
            ct.name = identifier();
            if (atOp("("))
                ct.columns = identifierList();
            expectWord("AS");
            expectOp("(");
            ct.query = query();
            expectOp(")");
            if (atWord("SEARCH") || atWord("CYCLE"))
                unimplemented(QStringLiteral("recursive WITH"));
            with.push_back(std::move(ct));
        } while (acceptOp(","));
    }
    QueryPtr q = queryTerm();
    {
        // The inner scope returns the chain's levels as soon as the last term is read, so the
        // ORDER BY that follows starts from the depth of the query itself.
        Chain chain(*this);
        for (;;) {
            Query::Kind kind;
            // All set operators share one level and group to the left: a UNION b MINUS c is (a
            // UNION b) MINUS c. UNION ALL is two tokens, which is why a second take() follows for
            // it alone.
            if (atWord("UNION"))
                kind = atWord("ALL", 1) ? Query::Kind::UnionAll : Query::Kind::Union;
            else if (atWord("INTERSECT"))
                kind = Query::Kind::Intersect;
            else if (atWord("MINUS"))
                kind = Query::Kind::Minus;
            else if (atWord("EXCEPT"))
                unimplemented(QStringLiteral("EXCEPT (MINUS in Oracle)"));
            else
                break;
            take();
            if (kind == Query::Kind::UnionAll)
                take();
            chain.link();
            auto op = std::make_unique<Query>(kind, q->pos);
            op->left = std::move(q);
            op->right = queryTerm();
            q = std::move(op);
        }
    }
    // ORDER BY, OFFSET and FETCH are stored on q itself, with no node around it, so a q that came
    // out of parentheses with its own tail has no room for a second one.
    const bool tail = !with.empty() || atWord("ORDER") || atWord("FETCH") || atWord("OFFSET");
    if (tail && q->hasTail()) {
        // (SELECT ... ORDER BY a) ORDER BY b: keep the inner query whole under the outer one.
        unimplemented(QStringLiteral("ORDER BY of a whole parenthesised query"));
    }
    // With such an addition the query begins at its WITH or opening parenthesis, so the position
    // moves there from the first SELECT.
    if (tail)
        q->pos = start;
    q->with = std::move(with);
    if (acceptWord("ORDER")) {
        if (atWord("SIBLINGS"))
            unimplemented(QStringLiteral("ORDER SIBLINGS BY"));
        expectWord("BY");
        q->orderBy = orderItems();
    }
    if (acceptWord("OFFSET")) {
        q->offset = additive();
        if (!acceptWord("ROWS"))
            expectWord("ROW");
    }
    if (atWord("FETCH")) {
        take();
        if (!acceptWord("FIRST"))
            expectWord("NEXT");
        q->fetchFirst = additive();
        if (atWord("PERCENT"))
            unimplemented(QStringLiteral("FETCH PERCENT"));
        if (!acceptWord("ROWS"))
            expectWord("ROW");
        if (atWord("WITH"))
            unimplemented(QStringLiteral("FETCH WITH TIES"));
        expectWord("ONLY");
    }
    if (atWord("FOR") && atWord("UPDATE", 1))
        unimplemented(QStringLiteral("FOR UPDATE"));
    return q;
}

QueryPtr Parser::queryTerm() {
    // A parenthesis opens a complete query, so a term may carry its own ORDER BY or set operators,
    // as in a MINUS (b UNION c).
    if (atOp("(")) {
        take();
        Nest nest(*this);
        QueryPtr q = query();
        expectOp(")");
        return q;
    }
    if (!atWord("SELECT"))
        fail(928, QStringLiteral("missing SELECT keyword"));
    return queryBlock();
}

QueryPtr Parser::queryBlock() {
    // The clauses are tried once each in the order SQL fixes. One that is out of place isn't
    // consumed here, and the caller then fails on it.
    const Token select = take();
    auto q = std::make_unique<Query>(Query::Kind::Select, select.pos);
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
        q->distinct = true;
    else
        acceptWord("ALL");
    do
        q->items.push_back(selectItem());
    while (acceptOp(","));
    if (atWord("INTO") || atWord("BULK"))
        unimplemented(QStringLiteral("SELECT INTO"));
    expectWord("FROM", FromNotFound, "FROM keyword not found where expected");
    // Items separated by commas stay separate entries of q->from, the form rewriteOuterJoins()
    // works on; a JOIN b makes one entry.
    do
        q->from.push_back(tableRef());
    while (acceptOp(","));
    if (acceptWord("WHERE"))
        q->where = expr();
    if (atWord("CONNECT") || (atWord("START") && atWord("WITH", 1)))
        unimplemented(QStringLiteral("CONNECT BY"));
    if (acceptWord("GROUP")) {
        expectWord("BY");
        q->groupBy = groupByList();
    }
    if (acceptWord("HAVING"))
        q->having = expr();
    if (atWord("MODEL") || atWord("PIVOT") || atWord("UNPIVOT") || atWord("WINDOW"))
        unimplemented(peek().text);
    return q;
}

ExprList Parser::groupByList() {
    ExprList out;
    do {
        if (!(atWord("GROUPING") && atWord("SETS", 1))) {
            out.push_back(expr());
            // In a do loop continue goes to the condition, so the comma is still consumed before
            // the next item.
            continue;
        }
        const Token grouping = take();
        take(); // SETS
        Nest nest(*this);
        // GROUPING SETS becomes a single identifier with a blank in it, a name that an ordinary
        // unquoted call can't have.
        auto sets = std::make_unique<Call>(
            grouping.pos,
            QualifiedName{{Identifier{QStringLiteral("GROUPING SETS"), false, grouping.pos}}});
        expectOp("(");
        do {
            // The empty set needs this look-ahead because expr() refuses (). GROUPING SETS ((a,
            // b), (a), ()) gives a row of a and b, then plain a, since single parentheses leave no
            // node, then an empty row.
            if (atOp("(") && atOp(")", 1)) {
                const Token open = take();
                take();
                sets->args.push_back(std::make_unique<RowValue>(open.pos, ExprList{}));
            } else {
                sets->args.push_back(expr());
            }
        } while (acceptOp(","));
        expectOp(")");
        out.push_back(std::move(sets));
    } while (acceptOp(","));
    return out;
}

SelectItem Parser::selectItem() {
    SelectItem item;
    // * or name.name.* (looked ahead so that a.b stays a column)
    if (atOp("*")) {
        const Token star = take();
        item.expr = std::make_unique<Star>(star.pos, QualifiedName{});
        return item;
    }
    std::size_t k = 0;
    // k steps over name and dot in pairs. In a.b.* it goes 0, 2, 4 and token 4 is the star. In a.b
    // * 2 it stops at 2, where b stands, so the item is read as an expression.
    while ((peek(k).kind == Token::Word || peek(k).kind == Token::QuotedName) && atOp(".", k + 1))
        k += 2;
    if (k > 0 && atOp("*", k)) {
        // qualifiedName() stops before a dot that no name follows, so the last dot and the star
        // are left to take here.
        QualifiedName q = qualifiedName();
        take(); // .
        take(); // *
        const Position p = q.pos();
        item.expr = std::make_unique<Star>(p, std::move(q));
        return item;
    }
    item.expr = expr();
    // The tree records whether AS was written. After AS a missing or reserved name is an error;
    // without AS it only means that no alias is there.
    if (acceptWord("AS")) {
        item.aliasWithAs = true;
        item.alias = identifier();
    } else if (atAlias()) {
        item.alias = identifier();
    }
    return item;
}

TableRefPtr Parser::tableRef() {
    // Joins lean to the left: a JOIN b ON x JOIN c ON y has a JOIN b as the left side of the
    // second join.
    TableRefPtr left = tablePrimary();
    Chain chain(*this);
    for (;;) {
        TableRef::JoinType type;
        const Token& t = peek();
        // JOIN itself isn't taken in this branch; the expectWord() after the branches does it for
        // every accepted form.
        if (t.isWord("JOIN")) {
            type = TableRef::JoinType::Inner;
        } else if (t.isWord("INNER")) {
            take();
            type = TableRef::JoinType::Inner;
        } else if (t.isWord("LEFT") || t.isWord("RIGHT") || t.isWord("FULL")) {
            type = t.isWord("LEFT")    ? TableRef::JoinType::Left
                   : t.isWord("RIGHT") ? TableRef::JoinType::Right
                                       : TableRef::JoinType::Full;
            take();
            acceptWord("OUTER");
        } else if (t.isWord("CROSS")) {
            if (atWord("APPLY", 1))
                unimplemented(QStringLiteral("CROSS APPLY"));
            take();
            type = TableRef::JoinType::Cross;
        } else if (t.isWord("NATURAL")) {
            unimplemented(QStringLiteral("NATURAL JOIN"));
        } else if (t.isWord("OUTER") && atWord("APPLY", 1)) {
            unimplemented(QStringLiteral("OUTER APPLY"));
        } else {
            return left;
        }
        expectWord("JOIN");
        chain.link();
        auto join = std::make_unique<TableRef>(TableRef::Kind::Join, left->pos);
        join->joinType = type;
        join->left = std::move(left);
        join->right = tablePrimary();
        // A cross join has no condition; the others need ON or USING and fail without it.
        if (type != TableRef::JoinType::Cross) {
            if (acceptWord("ON"))
                join->on = expr();
            else if (acceptWord("USING"))
                join->usingColumns = identifierList();
            else
                fail(MissingKeyword, QStringLiteral("missing keyword"));
        }
        left = std::move(join);
    }
}

TableRefPtr Parser::tablePrimary() {
    const Token& t = peek();
    if (t.isOp("(")) {
        const Token open = take();
        Nest nest(*this);
        // Parentheses in FROM hold a query, which may have an alias, or a join, which is returned
        // as it is without a node for the parentheses.
        if (atQueryStart()) {
            auto ref = std::make_unique<TableRef>(TableRef::Kind::Subquery, open.pos);
            ref->query = query();
            expectOp(")");
            if (atAlias())
                ref->alias = identifier();
            return ref;
        }
        TableRefPtr inner = tableRef();
        expectOp(")");
        return inner;
    }
    // Several of these words aren't reserved and would be read as a table name if they got past
    // this test.
    if (t.isWord("TABLE") || t.isWord("LATERAL") || t.isWord("ONLY") || t.isWord("XMLTABLE") ||
        t.isWord("JSON_TABLE"))
        unimplemented(QStringLiteral("%1 in FROM").arg(t.text));
    auto ref = std::make_unique<TableRef>(TableRef::Kind::Table, t.pos);
    ref->table = qualifiedName(903, "invalid table name");
    if (atOp("@"))
        unimplemented(QStringLiteral("database link"));
    if (atWord("PARTITION") || atWord("SAMPLE") || (atWord("AS") && atWord("OF", 1)))
        unimplemented(peek().text);
    // AS is not accepted before a table alias, as in Oracle: it is reserved, so atAlias() says no
    // and the caller fails on it.
    if (atAlias())
        ref->alias = identifier();
    return ref;
}

// ---------------------------------------------------------------- statements

StatementPtr Parser::topStatement() {
    const Token& first = peek();
    if (first.kind == Token::End)
        failAt(first, InvalidStatement, QStringLiteral("invalid SQL statement"));
    StatementPtr s = statement();
    // Has to come before the next peek(): the lexer still stands right behind BY and would read
    // the password as SQL.
    if (s->kind == Statement::Kind::SetRole && s->as<SetRoleStatement>().secret)
        return s; // the password took the rest of the text
    if (atOp(";")) {
        const Token semicolon = take();
        // Several semicolons in a row are accepted; anything after them is refused, with the error
        // at the first semicolon.
        while (acceptOp(";")) {
        }
        if (peek().kind != Token::End)
            failAt(semicolon, InvalidCharacter, QStringLiteral("invalid character"));
    }
    // Rules stop quietly at a token they don't know, and this test catches what they left over.
    if (peek().kind != Token::End)
        fail(CommandNotEnded, QStringLiteral("SQL command not properly ended"));
    return s;
}

ExprPtr Parser::topExpression() {
    ExprPtr e = expr();
    // Not even a semicolon may follow: a + 1; is refused.
    if (peek().kind != Token::End)
        fail(CommandNotEnded, QStringLiteral("SQL command not properly ended"));
    return e;
}

StatementPtr Parser::statement() {
    const Token& t = peek();
    if (t.isOp("(") || atQueryStart()) {
        const Position p = t.pos;
        return std::make_unique<SelectStatement>(p, query());
    }
    if (t.kind != Token::Word)
        fail(InvalidStatement, QStringLiteral("invalid SQL statement"));
    const QString w = t.text;
    if (w == QLatin1String("INSERT"))
        return insert();
    if (w == QLatin1String("UPDATE"))
        return update();
    if (w == QLatin1String("DELETE"))
        return remove();
    if (w == QLatin1String("BEGIN"))
        return block();
    if (w == QLatin1String("DECLARE"))
        unimplemented(QStringLiteral("PL/SQL DECLARE"));
    if (w == QLatin1String("CREATE"))
        return create();
    if (w == QLatin1String("DROP"))
        return drop();
    if (w == QLatin1String("ALTER"))
        return alter();
    if (w == QLatin1String("SET"))
        return setRole();
    if (w == QLatin1String("TRUNCATE")) {
        const Token tok = take();
        expectWord("TABLE");
        auto s = std::make_unique<TruncateStatement>(tok.pos);
        s->table = qualifiedName(903, "invalid table name");
        return s;
    }
    if (w == QLatin1String("COMMIT") || w == QLatin1String("ROLLBACK")) {
        const Token tok = take();
        const bool work = acceptWord("WORK");
        if (atWord("TO") || atWord("FORCE") || atWord("COMMENT") || atWord("WRITE"))
            unimplemented(QStringLiteral("%1 %2").arg(w, peek().text));
        return std::make_unique<TransactionStatement>(tok.pos, w == QLatin1String("COMMIT"), work);
    }
    if (w == QLatin1String("GRANT") || w == QLatin1String("REVOKE") ||
        w == QLatin1String("COMMENT"))
        return ignored();
    // The list only changes the message: these are reported as unimplemented, other unknown words
    // as an invalid statement.
    static const char* const known[] = {
        "MERGE",   "CALL",    "LOCK",  "SAVEPOINT", "EXPLAIN",   "RENAME",      "AUDIT",
        "NOAUDIT", "ANALYZE", "PURGE", "FLASHBACK", "ASSOCIATE", "DISASSOCIATE"};
    for (const char* k : known)
        if (w == QLatin1String(k))
            unimplemented(w);
    fail(InvalidStatement, QStringLiteral("invalid SQL statement"));
}

StatementPtr Parser::insert() {
    const Token tok = take();
    if (atWord("ALL") || atWord("FIRST"))
        unimplemented(QStringLiteral("multi-table INSERT"));
    expectWord("INTO", 925, "missing INTO keyword");
    auto s = std::make_unique<InsertStatement>(tok.pos);
    s->table = qualifiedName(903, "invalid table name");
    if (atAlias() && !atWord("VALUES"))
        s->alias = identifier();
    // The parenthesis after the table opens a column list unless SELECT, WITH or another
    // parenthesis comes next, as those start a query: INSERT INTO t (SELECT ...).
    if (atOp("(") && !(peek(1).isWord("SELECT") || peek(1).isWord("WITH") || atOp("(", 1)))
        s->columns = identifierList();
    // VALUES takes one parenthesised list, hence one row; columns and values aren't counted
    // against each other here.
    if (acceptWord("VALUES")) {
        expectOp("(");
        s->values = exprList();
        expectOp(")");
    } else if (atQueryStart() || atOp("(")) {
        s->query = query();
    } else {
        fail(926, QStringLiteral("missing VALUES keyword"));
    }
    refuseReturning();
    return s;
}

StatementPtr Parser::update() {
    const Token tok = take();
    auto s = std::make_unique<UpdateStatement>(tok.pos);
    if (atOp("("))
        unimplemented(QStringLiteral("UPDATE of a sub-query"));
    s->table = qualifiedName(903, "invalid table name");
    if (atAlias())
        s->alias = identifier();
    expectWord("SET", 971, "missing SET keyword");
    // Each round reads one column, an equal sign and a value, in written order. A column list such
    // as SET (a, b) = (...) doesn't fit an Assignment with its single column, so it is refused up
    // front.
    do {
        if (atOp("("))
            unimplemented(QStringLiteral("UPDATE SET of a column list"));
        UpdateStatement::Assignment a;
        a.column = qualifiedName();
        if (!atOp("="))
            fail(927, QStringLiteral("missing equal sign"));
        take();
        a.value = expr();
        s->assignments.push_back(std::move(a));
    } while (acceptOp(","));
    if (acceptWord("WHERE"))
        s->where = expr();
    refuseReturning();
    return s;
}

StatementPtr Parser::remove() {
    const Token tok = take();
    auto s = std::make_unique<DeleteStatement>(tok.pos);
    s->withFrom = acceptWord("FROM");
    if (atOp("("))
        unimplemented(QStringLiteral("DELETE of a sub-query"));
    s->table = qualifiedName(903, "invalid table name");
    if (atAlias())
        s->alias = identifier();
    if (acceptWord("WHERE"))
        s->where = expr();
    refuseReturning();
    return s;
}

StatementPtr Parser::block() {
    const Token tok = take();
    auto b = std::make_unique<BlockStatement>(tok.pos);
    // Every statement needs its semicolon, the last before END too. Blocks don't nest, because
    // blockStatement() refuses BEGIN, and so no depth is counted here.
    while (!atWord("END")) {
        if (peek().kind == Token::End)
            fail(PlsqlError, QStringLiteral("PLS-00103: encountered the end of the input"));
        if (atWord("EXCEPTION"))
            unimplemented(QStringLiteral("PL/SQL EXCEPTION"));
        b->statements.push_back(blockStatement());
        if (!atOp(";"))
            fail(PlsqlError, QStringLiteral("PLS-00103: encountered a symbol, expecting ';'"));
        take();
    }
    if (b->statements.empty())
        fail(PlsqlError, QStringLiteral("PLS-00103: encountered END, expecting a statement"));
    // A semicolon after END is left for topStatement(), which treats it like that of any other
    // statement.
    take(); // END
    return b;
}

StatementPtr Parser::blockStatement() {
    const Token& t = peek();
    if (t.isWord("NULL"))
        return std::make_unique<NullStatement>(take().pos);
    if (t.isWord("INSERT"))
        return insert();
    if (t.isWord("UPDATE"))
        return update();
    if (t.isWord("DELETE"))
        return remove();
    if (t.isWord("COMMIT") || t.isWord("ROLLBACK")) {
        const Token tok = take();
        const bool work = acceptWord("WORK");
        if (atWord("TO"))
            unimplemented(QStringLiteral("ROLLBACK TO SAVEPOINT"));
        return std::make_unique<TransactionStatement>(tok.pos, tok.isWord("COMMIT"), work);
    }
    if (atQueryStart() || t.isOp("("))
        unimplemented(QStringLiteral("SELECT INTO"));
    static const char* const control[] = {
        "IF",     "LOOP", "FOR",      "WHILE",     "DECLARE", "BEGIN", "RAISE", "EXECUTE",
        "RETURN", "EXIT", "GOTO",     "CASE",      "OPEN",    "FETCH", "CLOSE", "FORALL",
        "MERGE",  "PIPE", "CONTINUE", "SAVEPOINT", "LOCK",    "SET"};
    // Runs before the name is read, since words like LOOP and RAISE aren't reserved and would
    // otherwise pass as procedure names.
    for (const char* c : control)
        if (t.isWord(c))
            unimplemented(QStringLiteral("PL/SQL %1").arg(t.text));
    if (t.kind == Token::Op && t.text == QLatin1String("<"))
        unimplemented(QStringLiteral("PL/SQL label"));
    if (t.kind != Token::Word && t.kind != Token::QuotedName)
        fail(PlsqlError, QStringLiteral("PLS-00103: encountered an unexpected symbol"));
    const Position p = t.pos;
    QualifiedName name = qualifiedName();
    if (atOp(":="))
        unimplemented(QStringLiteral("PL/SQL assignment"));
    auto c = std::make_unique<CallStatement>(p, std::move(name));
    if (acceptOp("(")) {
        Nest nest(*this);
        // The calls pkg.proc; and pkg.proc(); both have no arguments; the flag tells them apart.
        c->parentheses = true;
        if (!atOp(")")) {
            for (;;) {
                c->args.push_back(expr());
                if (atOp("=>"))
                    unimplemented(QStringLiteral("named arguments"));
                if (!acceptOp(","))
                    break;
            }
        }
        expectOp(")");
    }
    return c;
}

StatementPtr Parser::create() {
    const Token tok = take();
    bool orReplace = false;
    if (acceptWord("OR")) {
        expectWord("REPLACE");
        orReplace = true;
    }
    bool force = false;
    if (acceptWord("FORCE"))
        force = true;
    else
        acceptWord("NOFORCE");
    if (atWord("VIEW"))
        return createView(tok.pos, orReplace, force);
    if (orReplace && (atWord("TABLE") || atWord("INDEX") || atWord("USER") || atWord("ROLE")))
        fail(922, QStringLiteral("missing or invalid option"));
    if (atWord("GLOBAL")) {
        take();
        expectWord("TEMPORARY");
        if (!atWord("TABLE"))
            fail(901, QStringLiteral("invalid CREATE command"));
        return createTable(tok.pos, true);
    }
    if (atWord("TABLE"))
        return createTable(tok.pos, false);
    if (atWord("UNIQUE")) {
        take();
        if (!atWord("INDEX"))
            fail(901, QStringLiteral("invalid CREATE command"));
        return createIndex(tok.pos, true);
    }
    if (atWord("INDEX"))
        return createIndex(tok.pos, false);
    if (atWord("USER") || atWord("ROLE")) {
        const bool role = take().isWord("ROLE");
        auto s =
            std::make_unique<AccountStatement>(tok.pos, AccountStatement::Action::Create, role);
        s->name = identifier();
        // A role may be created with NOT IDENTIFIED, with a password or with neither. A user has
        // to have IDENTIFIED BY, and without it the error is the missing password.
        if (role && atWord("NOT")) {
            take();
            expectWord("IDENTIFIED");
            s->notIdentified = true;
        } else if (atWord("IDENTIFIED")) {
            take();
            if (atWord("EXTERNALLY") || atWord("GLOBALLY") || atWord("USING"))
                unimplemented(QStringLiteral("IDENTIFIED %1").arg(peek().text));
            s->secret = password();
        } else if (!role) {
            fail(MissingPassword, QStringLiteral("missing or invalid password(s)"));
        }
        if (peek().kind != Token::End && !atOp(";"))
            unimplemented(QStringLiteral("CREATE %1 options").arg(role ? u"ROLE" : u"USER"));
        return s;
    }
    if (atWord("SEQUENCE"))
        return createSequence(tok.pos);
    const Token& what = peek();
    if (what.kind == Token::Word)
        unimplemented(QStringLiteral("CREATE %1").arg(what.text));
    fail(901, QStringLiteral("invalid CREATE command"));
}

StatementPtr Parser::createSequence(Position start) {
    take(); // SEQUENCE
    auto s = std::make_unique<CreateSequenceStatement>(start);
    s->name = qualifiedName();
    // Joins the sign and the digits into one string: INCREMENT BY -1 is stored as -1.
    auto signedNumber = [this] {
        const bool minus = acceptOp("-");
        if (peek().kind != Token::Number)
            fail(MissingExpression, QStringLiteral("missing expression"));
        return (minus ? QStringLiteral("-") : QString()) + take().text;
    };
    // Options come in any order; a repeated START WITH or INCREMENT BY overwrites the earlier one.
    // NOCACHE, NOCYCLE and NOORDER are consumed and leave nothing in the tree.
    for (;;) {
        if (acceptWord("START")) {
            expectWord("WITH");
            s->startWith = signedNumber();
        } else if (acceptWord("INCREMENT")) {
            expectWord("BY");
            s->incrementBy = signedNumber();
        } else if (acceptWord("CACHE")) {
            signedNumber(); // a cache changes nothing here
        } else if (!acceptWord("NOCACHE") && !acceptWord("NOCYCLE") && !acceptWord("NOORDER")) {
            break;
        }
    }
    // Options that would change what the sequence yields, such as CYCLE or MAXVALUE, stop here and
    // aren't dropped silently.
    if (peek().kind == Token::Word)
        unimplemented(QStringLiteral("CREATE SEQUENCE %1").arg(peek().text));
    return s;
}

QString Parser::password() {
    // Everything from here on may be the password: no error shows it.
    const Token by = expectWord("BY");
    // Set before the peek() that lexes the password, so that an error raised while reading it is
    // already masked by parseStatement().
    secretStart_ = by.end;
    const Token& t = peek();
    if (t.kind != Token::Word && t.kind != Token::QuotedName)
        fail(MissingPassword, QStringLiteral("missing or invalid password(s)"));
    return take().raw;
}

StatementPtr Parser::createTable(Position pos, bool global) {
    take(); // TABLE
    auto s = std::make_unique<CreateTableStatement>(pos);
    s->globalTemporary = global;
    s->name = qualifiedName(903, "invalid table name");
    if (atWord("AS") || atWord("OF"))
        unimplemented(QStringLiteral("CREATE TABLE %1").arg(peek().text));
    expectOp("(");
    do {
        const Token& t = peek();
        // An item that begins with one of these words is a constraint of the table; otherwise it
        // is a column. PRIMARY and FOREIGN aren't in the reserved list, yet unquoted they can't
        // name a column here.
        if (t.isWord("CONSTRAINT") || t.isWord("PRIMARY") || t.isWord("UNIQUE") ||
            t.isWord("FOREIGN") || t.isWord("CHECK")) {
            TableConstraint c;
            if (acceptWord("CONSTRAINT"))
                c.name = identifier();
            if (acceptWord("PRIMARY")) {
                expectWord("KEY");
                c.kind = TableConstraint::Kind::PrimaryKey;
                c.columns = identifierList();
            } else if (acceptWord("UNIQUE")) {
                c.kind = TableConstraint::Kind::Unique;
                c.columns = identifierList();
            } else if (acceptWord("FOREIGN")) {
                expectWord("KEY");
                c.kind = TableConstraint::Kind::ForeignKey;
                c.columns = identifierList();
                expectWord("REFERENCES");
                c.refTable = qualifiedName(903, "invalid table name");
                // REFERENCES p without columns leaves refColumns empty, which in Oracle means the
                // primary key of p.
                if (atOp("("))
                    c.refColumns = identifierList();
                c.onDelete = onDeleteAction();
            } else if (acceptWord("CHECK")) {
                c.kind = TableConstraint::Kind::Check;
                expectOp("(");
                c.check = expr();
                expectOp(")");
            } else {
                fail(MissingKeyword, QStringLiteral("missing keyword"));
            }
            if (atWord("USING") || atWord("ENABLE") || atWord("DISABLE") || atWord("DEFERRABLE"))
                unimplemented(QStringLiteral("constraint %1").arg(peek().text));
            s->constraints.push_back(std::move(c));
            continue;
        }
        ColumnDef col;
        col.name = identifier();
        col.type = typeName();
        // DEFAULT and the constraints may follow the type in any order and number. The loop ends
        // at the first token that starts neither, normally a comma or the closing parenthesis.
        for (;;) {
            if (acceptWord("DEFAULT")) {
                col.defaultValue = expr();
                continue;
            }
            ColumnConstraint c;
            // The name is read before the kind is known. If no kind follows, a named constraint is
            // incomplete and fails, while without a name it is simply the end of the column.
            if (acceptWord("CONSTRAINT"))
                c.name = identifier();
            if (acceptWord("NOT")) {
                expectWord("NULL", 908, "missing NULL keyword");
                c.kind = ColumnConstraint::Kind::NotNull;
            } else if (acceptWord("NULL")) {
                c.kind = ColumnConstraint::Kind::Null;
            } else if (acceptWord("PRIMARY")) {
                expectWord("KEY");
                c.kind = ColumnConstraint::Kind::PrimaryKey;
            } else if (acceptWord("UNIQUE")) {
                c.kind = ColumnConstraint::Kind::Unique;
            } else if (acceptWord("REFERENCES")) {
                c.kind = ColumnConstraint::Kind::References;
                c.refTable = qualifiedName(903, "invalid table name");
                if (atOp("("))
                    c.refColumns = identifierList();
                c.onDelete = onDeleteAction();
            } else if (acceptWord("CHECK")) {
                c.kind = ColumnConstraint::Kind::Check;
                expectOp("(");
                c.check = expr();
                expectOp(")");
            } else if (c.name) {
                fail(MissingKeyword, QStringLiteral("missing keyword"));
            } else {
                break;
            }
            col.constraints.push_back(std::move(c));
        }
        if (atWord("GENERATED") || atWord("AS") || atWord("ENCRYPT") || atWord("VISIBLE") ||
            atWord("INVISIBLE") || atWord("COLLATE"))
            unimplemented(QStringLiteral("column %1").arg(peek().text));
        s->columns.push_back(std::move(col));
    } while (acceptOp(","));
    expectOp(")");
    for (;;) {
        // Each option counts once: after the first ON COMMIT or TABLESPACE its condition is false,
        // the loop ends, and the repeated word is refused below. ON COMMIT also needs GLOBAL
        // TEMPORARY.
        if (global && s->onCommit == CreateTableStatement::OnCommit::None && atWord("ON")) {
            take();
            expectWord("COMMIT");
            if (acceptWord("PRESERVE"))
                s->onCommit = CreateTableStatement::OnCommit::PreserveRows;
            else if (acceptWord("DELETE"))
                s->onCommit = CreateTableStatement::OnCommit::DeleteRows;
            else
                fail(MissingKeyword, QStringLiteral("missing keyword"));
            expectWord("ROWS");
        } else if (!s->tablespace && acceptWord("TABLESPACE")) {
            s->tablespace = identifier();
        } else {
            break;
        }
    }
    const Token& t = peek();
    if (t.kind == Token::Word && !t.isWord("AS"))
        unimplemented(QStringLiteral("CREATE TABLE %1").arg(t.text));
    if (t.isWord("AS"))
        unimplemented(QStringLiteral("CREATE TABLE AS"));
    return s;
}

StatementPtr Parser::createIndex(Position pos, bool unique) {
    take(); // INDEX
    auto s = std::make_unique<CreateIndexStatement>(pos);
    s->unique = unique;
    s->name = qualifiedName();
    expectWord("ON", 969, "missing ON keyword");
    s->table = qualifiedName(903, "invalid table name");
    expectOp("(");
    // Index columns are read as sort items, so both UPPER(name) and a DESC are possible.
    s->items = orderItems();
    expectOp(")");
    if (acceptWord("TABLESPACE"))
        s->tablespace = identifier();
    const Token& t = peek();
    if (t.kind == Token::Word)
        unimplemented(QStringLiteral("CREATE INDEX %1").arg(t.text));
    return s;
}

StatementPtr Parser::createView(Position pos, bool orReplace, bool force) {
    take(); // VIEW
    auto s = std::make_unique<CreateViewStatement>(pos);
    s->orReplace = orReplace;
    s->force = force;
    s->name = qualifiedName();
    if (atOp("("))
        s->columns = identifierList();
    expectWord("AS");
    s->query = query();
    if (atWord("WITH"))
        unimplemented(QStringLiteral("view WITH %1").arg(peek(1).text));
    return s;
}

StatementPtr Parser::drop() {
    const Token tok = take();
    const Token& what = peek();
    if (what.isWord("USER") || what.isWord("ROLE")) {
        const bool role = take().isWord("ROLE");
        auto s = std::make_unique<AccountStatement>(tok.pos, AccountStatement::Action::Drop, role);
        s->name = identifier();
        if (!role && acceptWord("CASCADE"))
            s->cascade = true;
        return s;
    }
    if (what.isWord("TABLE") || what.isWord("VIEW") || what.isWord("INDEX") ||
        what.isWord("SEQUENCE")) {
        auto s = std::make_unique<DropStatement>(tok.pos, take().text);
        s->name = qualifiedName();
        // DROP TABLE t CASCADE without CONSTRAINTS is an error. For the other kinds in this branch
        // CASCADE isn't consumed, and topStatement() then refuses it.
        if (s->what == QLatin1String("TABLE") && acceptWord("CASCADE")) {
            expectWord("CONSTRAINTS");
            s->cascade = true;
        }
        if (atWord("PURGE") || atWord("FORCE"))
            unimplemented(QStringLiteral("DROP %1 %2").arg(s->what, peek().text));
        return s;
    }
    if (what.kind == Token::Word)
        unimplemented(QStringLiteral("DROP %1").arg(what.text));
    fail(950, QStringLiteral("invalid DROP option"));
}

StatementPtr Parser::alter() {
    const Token tok = take();
    if (acceptWord("SESSION")) {
        auto s = std::make_unique<AlterSessionStatement>(tok.pos);
        if (!atWord("SET"))
            unimplemented(QStringLiteral("ALTER SESSION %1").arg(peek().text));
        take();
        s->parameter = identifier();
        if (!atOp("="))
            fail(927, QStringLiteral("missing equal sign"));
        take();
        const Token& v = peek();
        if (v.kind != Token::String && v.kind != Token::Word && v.kind != Token::Number &&
            v.kind != Token::QuotedName)
            missingExpression();
        s->value = take().raw;
        // One setting per statement: a word after the value would begin a second one.
        if (peek().kind == Token::Word)
            unimplemented(QStringLiteral("ALTER SESSION with several settings"));
        return s;
    }
    if (atWord("USER") || atWord("ROLE")) {
        const bool role = take().isWord("ROLE");
        auto s = std::make_unique<AccountStatement>(tok.pos, AccountStatement::Action::Alter, role);
        s->name = identifier();
        if (!atWord("IDENTIFIED"))
            unimplemented(QStringLiteral("ALTER %1 %2").arg(role ? u"ROLE" : u"USER", peek().text));
        take();
        s->secret = password();
        if (peek().kind != Token::End && !atOp(";"))
            unimplemented(QStringLiteral("ALTER %1 options").arg(role ? u"ROLE" : u"USER"));
        return s;
    }
    const Token& what = peek();
    if (what.kind == Token::Word)
        unimplemented(QStringLiteral("ALTER %1").arg(what.text));
    fail(940, QStringLiteral("invalid ALTER command"));
}

StatementPtr Parser::setRole() {
    const Token tok = take();
    if (!atWord("ROLE")) {
        if (peek().kind == Token::Word)
            unimplemented(QStringLiteral("SET %1").arg(peek().text));
        fail(InvalidStatement, QStringLiteral("invalid SQL statement"));
    }
    take();
    auto s = std::make_unique<SetRoleStatement>(tok.pos);
    if (acceptWord("NONE"))
        return s;
    if (atWord("ALL"))
        unimplemented(QStringLiteral("SET ROLE ALL"));
    s->role = identifier();
    if (atOp(","))
        unimplemented(QStringLiteral("SET ROLE with more than one role"));
    if (!atWord("IDENTIFIED"))
        return s;
    take();
    // The password is the rest of the text, whatever characters it holds (';', quotes, blanks
    // and "--" included): a configured password is appended to the statement unquoted. The
    // lexer has not read past BY.
    const Token by = expectWord("BY");
    secretStart_ = by.end;
    // Holds only while nothing is peeked after BY; a look-ahead added above would let the lexer
    // read into the password.
    Q_ASSERT(buf_.size() == pos_);
    // Semicolons are part of the password here: SET ROLE r IDENTIFIED BY a;b gives a;b. Only
    // blanks at both ends are removed.
    QString secret = text_.mid(by.end).trimmed();
    // A password in quotes loses them, and doubled quotes inside become single: "a""b" gives a"b.
    // The size test keeps a lone quote, which both starts and ends the text, from being cut.
    if (secret.size() >= 2 && secret.startsWith(u'"') && secret.endsWith(u'"'))
        secret =
            secret.mid(1, secret.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    // The error is built by hand because fail() would call peek() and lex the text after BY.
    if (secret.isEmpty())
        throw ParseError(MissingPassword, QStringLiteral("missing or invalid password(s)"),
                         lexer_.positionAt(by.end), QString(), true);
    s->secret = secret;
    return s;
}

// The plain forms only; anything else (WITH ADMIN OPTION, IDENTIFIED BY, column lists) is
// nothing, and the tokens are left for the caller.
std::optional<PrivilegeGrant> Parser::privilegeGrant() {
    // Stepping back only resets pos_: the tokens stay in buf_ and are read again.
    const std::size_t start = pos_;
    PrivilegeGrant g;
    g.grant = take().isWord("GRANT");
    // Takes reserved words too, as SELECT and INDEX are privileges. One word makes one privilege,
    // so GRANT CREATE SESSION TO u stops at SESSION and yields nothing.
    const auto word = [&]() -> std::optional<QString> {
        const Token& t = peek();
        if (t.kind != Token::Word)
            return std::nullopt;
        return take().text.toUpper();
    };
    do {
        const auto privilege = word();
        if (!privilege) {
            pos_ = start;
            return std::nullopt;
        }
        g.privileges.push_back(*privilege);
        if (*privilege == QLatin1String("ALL"))
            acceptWord("PRIVILEGES");
    } while (acceptOp(","));
    if (acceptWord("ON")) {
        if (peek().kind != Token::Word && peek().kind != Token::QuotedName) {
            pos_ = start;
            return std::nullopt;
        }
        g.object = qualifiedName();
    }
    // GRANT needs TO and REVOKE needs FROM. Thus GRANT SELECT, INSERT ON hr.emp TO a, b yields two
    // privileges, the object hr.emp and two grantees.
    if (!acceptWord(g.grant ? "TO" : "FROM")) {
        pos_ = start;
        return std::nullopt;
    }
    do {
        const Token& t = peek();
        if (t.kind != Token::Word && t.kind != Token::QuotedName) {
            pos_ = start;
            return std::nullopt;
        }
        const Token tok = take();
        g.grantees.push_back(Identifier{tok.text, tok.kind == Token::QuotedName, tok.pos});
    } while (acceptOp(","));
    // A clause that follows the grantees could change the meaning, so the whole result is given up
    // rather than returned without it.
    if (peek().kind != Token::End && !atOp(";")) {
        pos_ = start;
        return std::nullopt;
    }
    return g;
}

StatementPtr Parser::ignored() {
    const std::size_t start = pos_;
    std::optional<PrivilegeGrant> grant;
    if (atWord("GRANT") || atWord("REVOKE"))
        grant = privilegeGrant();
    // Rewound after success as well, because the loop below walks the whole statement again to
    // find its end and any password.
    pos_ = start;
    const Token first = take();
    auto s = std::make_unique<IgnoredStatement>(first.pos, first.text);
    s->privilegeGrant = std::move(grant);
    qsizetype end = first.end;
    // An old-style GRANT ... IDENTIFIED BY holds a password: nothing after it in an error.
    while (peek().kind != Token::End && !atOp(";")) {
        const Token t = take();
        // The first IDENTIFIED decides, and it is noted before the next peek() reads on. Masking
        // starts right after that word, earlier than in password(), where it starts after BY.
        if (t.isWord("IDENTIFIED") && secretStart_ < 0)
            secretStart_ = t.end;
        end = t.end;
    }
    // Runs from the first word to the end of the last token, without a closing semicolon or
    // trailing blanks.
    s->text = text_.mid(first.pos.offset, end - first.pos.offset);
    return s;
}

} // namespace

StatementPtr parseStatement(const QString& text) {
    Parser p(text);
    try {
        return p.topStatement();
    } catch (const ParseError& e) {
        // An error at or behind the start of the password loses its near text. In CREATE USER u
        // IDENTIFIED BY 5 the word BY ends at offset 27 and the 5 stands at 28, so the message
        // doesn't show it. Earlier errors are passed on unchanged.
        if (p.secretStart() >= 0 && e.position().offset >= p.secretStart())
            throw e.masked();
        throw;
    }
}

bool isEmptyStatement(const QString& text) {
    try {
        Lexer lexer(text);
        // One token is enough to decide; blanks alone give End, while a lone semicolon counts as a
        // statement.
        return lexer.next().kind == Token::End;
    } catch (const ParseError&) {
        // An unreadable first token isn't an empty text, so the error is left for parseStatement()
        // to raise.
        return false;
    }
}

ExprPtr parseExpression(const QString& text) {
    Parser p(text);
    // No rule that reads a password can be reached from an expression, so there is nothing to
    // mask.
    return p.topExpression();
}

} // namespace korva::suitedb::sql

// The syntax tree of the Oracle dialect: statements, queries, table references and expressions.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korva::suitedb::sql {

/// Where a token or node starts in the statement's text: `offset` in UTF-16 units from 0,
/// `line` and `column` (in characters) from 1.
struct Position {
    qsizetype offset = 0;
    int line = 1;
    int column = 1;
};

/// A name as written: unquoted names are upper-cased (Oracle's rule), quoted ones kept exactly.
struct Identifier {
    QString text;
    bool quoted = false;
    Position pos;

    bool is(const char* upper) const { return !quoted && text == QLatin1String(upper); }
};

/// A dotted name: `table`, `schema.table`, `alias.column`, `schema.package.function`.
/// Which part is what is decided by whoever knows the schemas, not by the parser.
struct QualifiedName {
    std::vector<Identifier> parts;

    Position pos() const { return parts.empty() ? Position{} : parts.front().pos; }
    /// The parts joined by '.', as stored (upper case unless quoted), without quotes.
    QString joined() const;
};

/// Binding strength of an expression node, weakest first; a child weaker than its parent's
/// operand slot is printed in parentheses. `a - b` takes Additive operands on the left and
/// Multiplicative ones on the right (left associative); comparisons take Additive operands.
enum class Precedence : int {
    Or = 1,
    And,
    Not,
    Comparison, // = <> < <= > >=, [NOT] LIKE, [NOT] BETWEEN, [NOT] IN, IS [NOT] NULL
    Additive,   // binary + - ||
    Multiplicative,
    Unary, // unary + -
    Primary,
};

struct Expr;
struct Query;
struct TableRef;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;
using TableRefPtr = std::unique_ptr<TableRef>;
using ExprList = std::vector<ExprPtr>;

/// One ORDER BY item, also of a window and of WITHIN GROUP. `nulls` is Default unless the
/// statement wrote NULLS FIRST or NULLS LAST.
struct OrderItem {
    enum class Nulls { Default, First, Last };
    ExprPtr expr;
    bool descending = false;
    bool explicitDirection = false; // ASC or DESC written
    Nulls nulls = Nulls::Default;

    /// Where its NULLs go: as written, else Oracle's placement (last ascending, first
    /// descending).
    bool nullsFirst() const { return nulls == Nulls::Default ? descending : nulls == Nulls::First; }
};

/// A window frame bound: UNBOUNDED PRECEDING, n PRECEDING, CURRENT ROW, n FOLLOWING,
/// UNBOUNDED FOLLOWING (`offset` set for the two with n).
struct FrameBound {
    enum class Kind { UnboundedPreceding, Preceding, CurrentRow, Following, UnboundedFollowing };
    Kind kind = Kind::CurrentRow;
    ExprPtr offset;
};

/// `ROWS|RANGE start` or `ROWS|RANGE BETWEEN start AND end`.
struct WindowFrame {
    bool range = false;
    FrameBound start;
    std::optional<FrameBound> end;
};

/// The `OVER (...)` of an analytic function.
struct Window {
    ExprList partitionBy;
    std::vector<OrderItem> orderBy;
    std::optional<WindowFrame> frame;
};

/// A type as written in CAST and column definitions: NUMBER(10,2), VARCHAR2(40 CHAR), DATE.
struct TypeName {
    QString name;                   // upper case
    std::vector<QString> arguments; // the numbers as written
    QString lengthSemantics;        // "CHAR", "BYTE" or empty
    Position pos;
};

/// An expression. `kind` says which of the derived structs below it is (`as<T>()`).
struct Expr {
    enum class Kind {
        Literal,
        Name,     // a column, pseudo-column or argument-less function: NOME, T.NOME, SYSDATE
        Bind,     // :name or :1
        Star,     // * or T.* in a select list, * of COUNT(*)
        Unary,    // NOT, unary - and +
        Binary,   // OR AND = <> < <= > >= + - || * /
        Between,  // [NOT] BETWEEN
        InList,   // [NOT] IN (a, b)
        InQuery,  // [NOT] IN (SELECT ...)
        Like,     // [NOT] LIKE [ESCAPE]
        IsNull,   // IS [NOT] NULL
        Exists,   // EXISTS (SELECT ...)
        Subquery, // a scalar sub-query
        Case,     // simple and searched CASE
        Call,     // a function call with parentheses, with OVER and WITHIN GROUP
        Cast,     // CAST(x AS type)
        Row,      // (a, b): a row value, compared with = <> or IN
    };
    explicit Expr(Kind k, Position p) : kind(k), pos(p) {}
    virtual ~Expr();
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;

    Precedence precedence() const;
    template <class T> T& as() { return static_cast<T&>(*this); }
    template <class T> const T& as() const { return static_cast<const T&>(*this); }

    const Kind kind;
    Position pos;
};

struct Literal : Expr {
    enum class Type { Number, String, Null, Date };
    Literal(Position p, Type t, QString v) : Expr(Kind::Literal, p), type(t), value(std::move(v)) {}
    Type type;
    /// Numbers as written ("1.50", "2e3"); texts unquoted; a DATE literal's text.
    QString value;
};

struct NameRef : Expr {
    NameRef(Position p, QualifiedName n) : Expr(Kind::Name, p), name(std::move(n)) {}
    QualifiedName name;
    bool outerJoin = false; // followed by (+)
};

struct BindRef : Expr {
    BindRef(Position p, QString n, QString s)
        : Expr(Kind::Bind, p), name(std::move(n)), spelling(std::move(s)) {}
    QString name;     // upper case: binds are found without regard to case
    QString spelling; // as written, without the ':'
};

struct Star : Expr {
    Star(Position p, QualifiedName q) : Expr(Kind::Star, p), qualifier(std::move(q)) {}
    QualifiedName qualifier; // empty for a bare *
};

struct Unary : Expr {
    enum class Op { Not, Minus, Plus };
    Unary(Position p, Op o, ExprPtr e) : Expr(Kind::Unary, p), op(o), operand(std::move(e)) {}
    Op op;
    ExprPtr operand;
};

struct Binary : Expr {
    enum class Op { Or, And, Eq, Ne, Lt, Le, Gt, Ge, Add, Sub, Concat, Mul, Div };
    Binary(Position p, Op o, ExprPtr l, ExprPtr r)
        : Expr(Kind::Binary, p), op(o), left(std::move(l)), right(std::move(r)) {}
    Op op;
    ExprPtr left, right;
    static Precedence precedenceOf(Op op);
    static const char* text(Op op);
};

struct Between : Expr {
    Between(Position p, bool n, ExprPtr v, ExprPtr lo, ExprPtr hi)
        : Expr(Kind::Between, p), negated(n), value(std::move(v)), low(std::move(lo)),
          high(std::move(hi)) {}
    bool negated;
    ExprPtr value, low, high;
};

struct InList : Expr {
    InList(Position p, bool n, ExprPtr v, ExprList l)
        : Expr(Kind::InList, p), negated(n), value(std::move(v)), list(std::move(l)) {}
    bool negated;
    ExprPtr value;
    ExprList list;
};

struct InQuery : Expr {
    InQuery(Position p, bool n, ExprPtr v, QueryPtr q);
    ~InQuery() override;
    bool negated;
    ExprPtr value;
    QueryPtr query;
};

struct Like : Expr {
    Like(Position p, bool n, ExprPtr v, ExprPtr pat, ExprPtr esc)
        : Expr(Kind::Like, p), negated(n), value(std::move(v)), pattern(std::move(pat)),
          escape(std::move(esc)) {}
    bool negated;
    ExprPtr value, pattern, escape; // escape may be null
};

struct IsNull : Expr {
    IsNull(Position p, bool n, ExprPtr v)
        : Expr(Kind::IsNull, p), negated(n), value(std::move(v)) {}
    bool negated;
    ExprPtr value;
};

struct Exists : Expr {
    Exists(Position p, QueryPtr q);
    ~Exists() override;
    QueryPtr query;
};

struct Subquery : Expr {
    Subquery(Position p, QueryPtr q);
    ~Subquery() override;
    QueryPtr query;
};

struct Case : Expr {
    struct When {
        ExprPtr condition, result;
    };
    explicit Case(Position p) : Expr(Kind::Case, p) {}
    ExprPtr operand; // null for a searched CASE
    std::vector<When> whens;
    ExprPtr otherwise; // ELSE, may be null
};

struct Call : Expr {
    Call(Position p, QualifiedName n) : Expr(Kind::Call, p), name(std::move(n)) {}
    QualifiedName name;
    ExprList args; // COUNT(*) holds one Star
    bool distinct = false;
    std::optional<std::vector<OrderItem>> withinGroup; // LISTAGG(...) WITHIN GROUP (ORDER BY ...)
    /// MAX(x) KEEP (DENSE_RANK FIRST|LAST ORDER BY ...): the aggregate of the rows that rank
    /// first (or last) by the ORDER BY.
    struct Keep {
        bool last = false;
        std::vector<OrderItem> orderBy;
    };
    std::optional<Keep> keep;
    std::optional<Window> over;
    // TRIM([LEADING|TRAILING|BOTH] [c] FROM s) and EXTRACT(field FROM d): withFrom set,
    // leadingWord the word before the arguments (LEADING, ..., or the field) or empty.
    bool withFrom = false;
    QString leadingWord;
};

struct Cast : Expr {
    Cast(Position p, ExprPtr v, TypeName t)
        : Expr(Kind::Cast, p), value(std::move(v)), type(std::move(t)) {}
    ExprPtr value;
    TypeName type;
};

struct RowValue : Expr {
    RowValue(Position p, ExprList i) : Expr(Kind::Row, p), items(std::move(i)) {}
    ExprList items; // two or more
};

/// A FROM item: a table or view, a sub-query, or a join of two items.
struct TableRef {
    enum class Kind { Table, Subquery, Join };
    enum class JoinType { Inner, Left, Right, Full, Cross };
    explicit TableRef(Kind k, Position p) : kind(k), pos(p) {}
    ~TableRef();
    TableRef(const TableRef&) = delete;
    TableRef& operator=(const TableRef&) = delete;

    const Kind kind;
    Position pos;
    QualifiedName table;                  // Table
    QueryPtr query;                       // Subquery
    std::optional<Identifier> alias;      // Table, Subquery
    JoinType joinType = JoinType::Inner;  // Join
    TableRefPtr left, right;              // Join
    ExprPtr on;                           // Join: ON condition, or null
    std::vector<Identifier> usingColumns; // Join: USING (...)
};

struct SelectItem {
    ExprPtr expr; // may be a Star
    std::optional<Identifier> alias;
    bool aliasWithAs = false;
};

struct CommonTable {
    Identifier name;
    std::vector<Identifier> columns;
    QueryPtr query;
};

/// A query: one SELECT block, or a set operation of two queries; with the ORDER BY, FETCH FIRST
/// and WITH that apply to the whole. Set operators have one precedence and bind to the left.
struct Query {
    enum class Kind { Select, Union, UnionAll, Intersect, Minus };
    explicit Query(Kind k, Position p) : kind(k), pos(p) {}
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Kind kind;
    Position pos;
    // Select
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRefPtr> from;
    ExprPtr where;
    ExprList groupBy;
    ExprPtr having;
    // set operations
    QueryPtr left, right;
    // the whole
    std::vector<CommonTable> with;
    std::vector<OrderItem> orderBy;
    ExprPtr offset;     // OFFSET n ROWS
    ExprPtr fetchFirst; // FETCH FIRST n ROWS ONLY

    bool isSetOperation() const { return kind != Kind::Select; }
    /// True when the query has parts a set operand must be parenthesised for.
    bool hasTail() const { return !with.empty() || !orderBy.empty() || offset || fetchFirst; }
};

struct ColumnConstraint {
    enum class Kind { NotNull, Null, PrimaryKey, Unique, References, Check };
    Kind kind = Kind::NotNull;
    std::optional<Identifier> name;
    QualifiedName refTable;
    std::vector<Identifier> refColumns;
    QString onDelete; // "CASCADE", "SET NULL" or empty
    ExprPtr check;
};

struct ColumnDef {
    Identifier name;
    TypeName type;
    ExprPtr defaultValue;
    std::vector<ColumnConstraint> constraints;
};

struct TableConstraint {
    enum class Kind { PrimaryKey, Unique, ForeignKey, Check };
    Kind kind = Kind::PrimaryKey;
    std::optional<Identifier> name;
    std::vector<Identifier> columns;
    QualifiedName refTable;
    std::vector<Identifier> refColumns;
    QString onDelete;
    ExprPtr check;
};

/// A statement. `kind` says which of the derived structs below it is (`as<T>()`).
struct Statement {
    enum class Kind {
        Select,
        Insert,
        Update,
        Delete,
        Block,       // BEGIN ... END
        Call,        // a procedure call (inside a block)
        Null,        // NULL; (inside a block)
        Transaction, // COMMIT, ROLLBACK
        CreateTable,
        CreateIndex,
        CreateView,
        CreateSequence,
        Drop,
        Truncate,
        Account,      // CREATE/ALTER/DROP USER/ROLE
        AlterSession, // ALTER SESSION SET name = 'value'
        SetRole,
        Ignored, // GRANT, REVOKE, COMMENT: accepted, not kept
    };
    explicit Statement(Kind k, Position p) : kind(k), pos(p) {}
    virtual ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    template <class T> T& as() { return static_cast<T&>(*this); }
    template <class T> const T& as() const { return static_cast<const T&>(*this); }

    const Kind kind;
    Position pos;
};
using StatementPtr = std::unique_ptr<Statement>;

struct SelectStatement : Statement {
    SelectStatement(Position p, QueryPtr q);
    ~SelectStatement() override;
    QueryPtr query;
};

struct InsertStatement : Statement {
    explicit InsertStatement(Position p) : Statement(Kind::Insert, p) {}
    ~InsertStatement() override;
    QualifiedName table;
    std::optional<Identifier> alias;
    std::vector<Identifier> columns;
    ExprList values; // VALUES (...), or
    QueryPtr query;  // INSERT ... SELECT
};

struct UpdateStatement : Statement {
    struct Assignment {
        QualifiedName column;
        ExprPtr value;
    };
    explicit UpdateStatement(Position p) : Statement(Kind::Update, p) {}
    QualifiedName table;
    std::optional<Identifier> alias;
    std::vector<Assignment> assignments;
    ExprPtr where;
};

struct DeleteStatement : Statement {
    explicit DeleteStatement(Position p) : Statement(Kind::Delete, p) {}
    bool withFrom = false;
    QualifiedName table;
    std::optional<Identifier> alias;
    ExprPtr where;
};

struct BlockStatement : Statement {
    explicit BlockStatement(Position p) : Statement(Kind::Block, p) {}
    std::vector<StatementPtr> statements;
};

struct CallStatement : Statement {
    CallStatement(Position p, QualifiedName n) : Statement(Kind::Call, p), name(std::move(n)) {}
    QualifiedName name;
    bool parentheses = false;
    ExprList args;
};

struct NullStatement : Statement {
    explicit NullStatement(Position p) : Statement(Kind::Null, p) {}
};

struct TransactionStatement : Statement {
    TransactionStatement(Position p, bool c, bool w)
        : Statement(Kind::Transaction, p), commit(c), work(w) {}
    bool commit; // COMMIT, else ROLLBACK
    bool work;   // WORK written
};

struct CreateTableStatement : Statement {
    enum class OnCommit { None, PreserveRows, DeleteRows };
    explicit CreateTableStatement(Position p) : Statement(Kind::CreateTable, p) {}
    bool globalTemporary = false;
    QualifiedName name;
    std::vector<ColumnDef> columns;
    std::vector<TableConstraint> constraints;
    OnCommit onCommit = OnCommit::None;
    std::optional<Identifier> tablespace;
};

struct CreateIndexStatement : Statement {
    explicit CreateIndexStatement(Position p) : Statement(Kind::CreateIndex, p) {}
    bool unique = false;
    QualifiedName name, table;
    std::vector<OrderItem> items;
    std::optional<Identifier> tablespace;
};

struct CreateViewStatement : Statement {
    explicit CreateViewStatement(Position p) : Statement(Kind::CreateView, p) {}
    ~CreateViewStatement() override;
    bool orReplace = false;
    bool force = false;
    QualifiedName name;
    std::vector<Identifier> columns;
    QueryPtr query;
};

/// CREATE SEQUENCE name [START WITH n] [INCREMENT BY m] (CACHE, NOCACHE, NOCYCLE and NOORDER
/// are accepted and not kept).
struct CreateSequenceStatement : Statement {
    explicit CreateSequenceStatement(Position p) : Statement(Kind::CreateSequence, p) {}
    QualifiedName name;
    std::optional<QString> startWith, incrementBy; // signed numbers as written
};

struct DropStatement : Statement {
    DropStatement(Position p, QString w) : Statement(Kind::Drop, p), what(std::move(w)) {}
    QString what; // TABLE, VIEW, INDEX, SEQUENCE
    QualifiedName name;
    bool cascade = false; // CASCADE CONSTRAINTS
};

struct TruncateStatement : Statement {
    explicit TruncateStatement(Position p) : Statement(Kind::Truncate, p) {}
    QualifiedName table;
};

/// CREATE USER|ROLE, ALTER USER|ROLE ... IDENTIFIED BY, DROP USER|ROLE. The secret is the
/// password as written; it never goes into an error text.
struct AccountStatement : Statement {
    enum class Action { Create, Alter, Drop };
    AccountStatement(Position p, Action a, bool r)
        : Statement(Kind::Account, p), action(a), role(r) {}
    Action action;
    bool role; // ROLE, else USER
    Identifier name;
    std::optional<QString> secret; // IDENTIFIED BY
    bool notIdentified = false;    // CREATE ROLE r NOT IDENTIFIED
    bool cascade = false;          // DROP USER u CASCADE
};

struct AlterSessionStatement : Statement {
    explicit AlterSessionStatement(Position p) : Statement(Kind::AlterSession, p) {}
    Identifier parameter;
    QString value;
};

/// SET ROLE NONE (no role) or SET ROLE r [IDENTIFIED BY password]: the password is the rest of
/// the statement, trimmed, without the double quotes when it is wholly in them.
struct SetRoleStatement : Statement {
    explicit SetRoleStatement(Position p) : Statement(Kind::SetRole, p) {}
    std::optional<Identifier> role; // none for SET ROLE NONE
    std::optional<QString> secret;
};

/// GRANT privileges ON object TO grantees, GRANT roles TO grantees, and their REVOKE ... FROM.
struct PrivilegeGrant {
    bool grant = true;
    QStringList privileges;              // upper case: SELECT, EXECUTE, ALL, or role names
    std::optional<QualifiedName> object; // none for a grant of roles
    std::vector<Identifier> grantees;    // PUBLIC among them as a word
};

struct IgnoredStatement : Statement {
    IgnoredStatement(Position p, QString w) : Statement(Kind::Ignored, p), what(std::move(w)) {}
    QString what; // GRANT, REVOKE or COMMENT
    QString text; // the statement as written
    /// A GRANT or REVOKE of the plain forms, for the engines that keep privileges.
    std::optional<PrivilegeGrant> privilegeGrant;
};

/// Calls `f` on each expression directly below `e`, not inside sub-queries: operands,
/// arguments, the parts of a CASE, and a window's PARTITION BY and ORDER BY.
void forEachChild(const Expr& e, const std::function<void(const Expr&)>& f);

} // namespace korva::suitedb::sql

// Oracle text of a syntax tree.
#include "suitedb/sql/printer.h"

#include <QRegularExpression>
#include <QStringList>

namespace korva::suitedb::sql {

namespace {

bool isPlainWord(const QString& s) {
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == u'_'))
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'))
            return false;
    return true;
}

QString quoted(const QString& s, QChar q) {
    return q + QString(s).replace(q, QString(2, q)) + q;
}

class Printer {
public:
    explicit Printer(Secrets secrets) : secrets_(secrets) {}

    QString ident(const Identifier& id) const {
        return id.quoted ? quoted(id.text, u'"') : id.text;
    }
    QString name(const QualifiedName& n) const {
        QStringList parts;
        for (const Identifier& p : n.parts)
            parts.push_back(ident(p));
        return parts.join(u'.');
    }
    QString idents(const std::vector<Identifier>& ids) const {
        QStringList parts;
        for (const Identifier& p : ids)
            parts.push_back(ident(p));
        return u'(' + parts.join(QStringLiteral(", ")) + u')';
    }
    QString secret(const QString& s) const {
        if (secrets_ == Secrets::Mask)
            return QStringLiteral("********");
        return isPlainWord(s) ? s : quoted(s, u'"');
    }

    QString expr(const Expr& e) const;
    QString child(const Expr& e, Precedence minimum) const {
        const QString s = expr(e);
        return e.precedence() < minimum ? u'(' + s + u')' : s;
    }
    QString list(const ExprList& l) const {
        QStringList parts;
        for (const ExprPtr& e : l)
            parts.push_back(expr(*e));
        return parts.join(QStringLiteral(", "));
    }
    QString orderItems(const std::vector<OrderItem>& items) const;
    QString window(const Window& w) const;
    QString bound(const FrameBound& b) const;
    QString type(const TypeName& t) const;
    QString query(const Query& q) const;
    QString setOperand(const Query& q, bool right) const {
        const QString s = query(q);
        return q.hasTail() || (right && q.isSetOperation()) ? u'(' + s + u')' : s;
    }
    QString tableRef(const TableRef& t) const;
    QString statement(const Statement& s) const;
    QString columnConstraint(const ColumnConstraint& c) const;
    QString tableConstraint(const TableConstraint& c) const;

private:
    Secrets secrets_;
};

QString Printer::expr(const Expr& e) const {
    switch (e.kind) {
    case Expr::Kind::Literal: {
        const auto& l = e.as<Literal>();
        switch (l.type) {
        case Literal::Type::Number:
            return l.value;
        case Literal::Type::String:
            return quoted(l.value, u'\'');
        case Literal::Type::Null:
            return QStringLiteral("NULL");
        case Literal::Type::Date:
            return QStringLiteral("DATE ") + quoted(l.value, u'\'');
        }
        break;
    }
    case Expr::Kind::Name: {
        const auto& n = e.as<NameRef>();
        return name(n.name) + (n.outerJoin ? QStringLiteral("(+)") : QString());
    }
    case Expr::Kind::Bind:
        return u':' + e.as<BindRef>().spelling;
    case Expr::Kind::Star: {
        const auto& s = e.as<Star>();
        return s.qualifier.parts.empty() ? QStringLiteral("*")
                                         : name(s.qualifier) + QStringLiteral(".*");
    }
    case Expr::Kind::Unary: {
        const auto& u = e.as<Unary>();
        if (u.op == Unary::Op::Not)
            return QStringLiteral("NOT ") + child(*u.operand, Precedence::Not);
        const QString operand = child(*u.operand, Precedence::Unary);
        const QChar sign = u.op == Unary::Op::Minus ? u'-' : u'+';
        // "- -1", never "--1" (a comment).
        const bool gap = operand.startsWith(u'-') || operand.startsWith(u'+');
        return sign + (gap ? QStringLiteral(" ") : QString()) + operand;
    }
    case Expr::Kind::Binary: {
        const auto& b = e.as<Binary>();
        const Precedence p = b.precedence();
        const auto next = static_cast<Precedence>(static_cast<int>(p) + 1);
        const Precedence leftMinimum = p == Precedence::Comparison ? next : p;
        return child(*b.left, leftMinimum) + u' ' + QLatin1String(Binary::text(b.op)) + u' ' +
               child(*b.right, next);
    }
    case Expr::Kind::Between: {
        const auto& b = e.as<Between>();
        return child(*b.value, Precedence::Additive) +
               (b.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
               child(*b.low, Precedence::Additive) + QStringLiteral(" AND ") +
               child(*b.high, Precedence::Additive);
    }
    case Expr::Kind::InList: {
        const auto& i = e.as<InList>();
        return child(*i.value, Precedence::Additive) +
               (i.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + list(i.list) +
               u')';
    }
    case Expr::Kind::InQuery: {
        const auto& i = e.as<InQuery>();
        return child(*i.value, Precedence::Additive) +
               (i.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
               query(*i.query) + u')';
    }
    case Expr::Kind::Like: {
        const auto& l = e.as<Like>();
        QString s = child(*l.value, Precedence::Additive) +
                    (l.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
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
        return u'(' + query(*e.as<Subquery>().query) + u')';
    case Expr::Kind::Case: {
        const auto& c = e.as<Case>();
        QString s = QStringLiteral("CASE");
        if (c.operand)
            s += u' ' + expr(*c.operand);
        for (const Case::When& w : c.whens)
            s += QStringLiteral(" WHEN ") + expr(*w.condition) + QStringLiteral(" THEN ") +
                 expr(*w.result);
        if (c.otherwise)
            s += QStringLiteral(" ELSE ") + expr(*c.otherwise);
        return s + QStringLiteral(" END");
    }
    case Expr::Kind::Call: {
        const auto& c = e.as<Call>();
        if (c.trimFrom) {
            QString s = name(c.name) + u'(';
            if (!c.trimSpec.isEmpty())
                s += c.trimSpec + u' ';
            if (c.args.size() == 2)
                s += expr(*c.args[0]) + u' ';
            return s + QStringLiteral("FROM ") + expr(*c.args.back()) + u')';
        }
        QString s = name(c.name) + u'(' + (c.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                    list(c.args) + u')';
        if (c.withinGroup)
            s += QStringLiteral(" WITHIN GROUP (ORDER BY ") + orderItems(*c.withinGroup) + u')';
        if (c.over)
            s += QStringLiteral(" OVER (") + window(*c.over) + u')';
        return s;
    }
    case Expr::Kind::Cast: {
        const auto& c = e.as<Cast>();
        return QStringLiteral("CAST(") + expr(*c.value) + QStringLiteral(" AS ") + type(c.type) +
               u')';
    }
    }
    return QString();
}

QString Printer::orderItems(const std::vector<OrderItem>& items) const {
    QStringList parts;
    for (const OrderItem& i : items) {
        QString s = expr(*i.expr);
        if (i.explicitDirection)
            s += i.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        if (i.nulls == OrderItem::Nulls::First)
            s += QStringLiteral(" NULLS FIRST");
        else if (i.nulls == OrderItem::Nulls::Last)
            s += QStringLiteral(" NULLS LAST");
        parts.push_back(s);
    }
    return parts.join(QStringLiteral(", "));
}

QString Printer::bound(const FrameBound& b) const {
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

QString Printer::window(const Window& w) const {
    QStringList parts;
    if (!w.partitionBy.empty())
        parts.push_back(QStringLiteral("PARTITION BY ") + list(w.partitionBy));
    if (!w.orderBy.empty())
        parts.push_back(QStringLiteral("ORDER BY ") + orderItems(w.orderBy));
    if (w.frame) {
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

QString Printer::type(const TypeName& t) const {
    QString s = t.name;
    if (!t.arguments.empty()) {
        s += u'(' + QStringList(t.arguments.begin(), t.arguments.end()).join(u',');
        if (!t.lengthSemantics.isEmpty())
            s += u' ' + t.lengthSemantics;
        s += u')';
    }
    return s;
}

QString Printer::query(const Query& q) const {
    QString s;
    if (!q.with.empty()) {
        QStringList parts;
        for (const CommonTable& ct : q.with)
            parts.push_back(ident(ct.name) +
                            (ct.columns.empty() ? QString() : u' ' + idents(ct.columns)) +
                            QStringLiteral(" AS (") + query(*ct.query) + u')');
        s += QStringLiteral("WITH ") + parts.join(QStringLiteral(", ")) + u' ';
    }
    if (q.isSetOperation()) {
        static const char* const ops[] = {"", " UNION ", " UNION ALL ", " INTERSECT ", " MINUS "};
        s += setOperand(*q.left, false) + QLatin1String(ops[static_cast<int>(q.kind)]) +
             setOperand(*q.right, true);
    } else {
        s += q.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
        QStringList items;
        for (const SelectItem& i : q.items) {
            QString item = expr(*i.expr);
            if (i.alias)
                item += (i.aliasWithAs ? QStringLiteral(" AS ") : QStringLiteral(" ")) +
                        ident(*i.alias);
            items.push_back(item);
        }
        s += items.join(QStringLiteral(", "));
        QStringList from;
        for (const TableRefPtr& t : q.from)
            from.push_back(tableRef(*t));
        s += QStringLiteral(" FROM ") + from.join(QStringLiteral(", "));
        if (q.where)
            s += QStringLiteral(" WHERE ") + expr(*q.where);
        if (!q.groupBy.empty())
            s += QStringLiteral(" GROUP BY ") + list(q.groupBy);
        if (q.having)
            s += QStringLiteral(" HAVING ") + expr(*q.having);
    }
    if (!q.orderBy.empty())
        s += QStringLiteral(" ORDER BY ") + orderItems(q.orderBy);
    if (q.offset)
        s += QStringLiteral(" OFFSET ") + child(*q.offset, Precedence::Additive) +
             QStringLiteral(" ROWS");
    if (q.fetchFirst)
        s += QStringLiteral(" FETCH FIRST ") + child(*q.fetchFirst, Precedence::Additive) +
             QStringLiteral(" ROWS ONLY");
    return s;
}

QString Printer::tableRef(const TableRef& t) const {
    switch (t.kind) {
    case TableRef::Kind::Table:
        return name(t.table) + (t.alias ? u' ' + ident(*t.alias) : QString());
    case TableRef::Kind::Subquery:
        return u'(' + query(*t.query) + u')' + (t.alias ? u' ' + ident(*t.alias) : QString());
    case TableRef::Kind::Join: {
        static const char* const joins[] = {" JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " FULL JOIN ",
                                            " CROSS JOIN "};
        const QString right = tableRef(*t.right);
        QString s = tableRef(*t.left) + QLatin1String(joins[static_cast<int>(t.joinType)]) +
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

QString onDelete(const QString& action) {
    return action.isEmpty() ? QString() : QStringLiteral(" ON DELETE ") + action;
}

QString Printer::columnConstraint(const ColumnConstraint& c) const {
    QString s = c.name ? QStringLiteral("CONSTRAINT ") + ident(*c.name) + u' ' : QString();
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
        return s + QStringLiteral("REFERENCES ") + name(c.refTable) +
               (c.refColumns.empty() ? QString() : u' ' + idents(c.refColumns)) +
               onDelete(c.onDelete);
    case ColumnConstraint::Kind::Check:
        return s + QStringLiteral("CHECK (") + expr(*c.check) + u')';
    }
    return s;
}

QString Printer::tableConstraint(const TableConstraint& c) const {
    QString s = c.name ? QStringLiteral("CONSTRAINT ") + ident(*c.name) + u' ' : QString();
    switch (c.kind) {
    case TableConstraint::Kind::PrimaryKey:
        return s + QStringLiteral("PRIMARY KEY ") + idents(c.columns);
    case TableConstraint::Kind::Unique:
        return s + QStringLiteral("UNIQUE ") + idents(c.columns);
    case TableConstraint::Kind::ForeignKey:
        return s + QStringLiteral("FOREIGN KEY ") + idents(c.columns) +
               QStringLiteral(" REFERENCES ") + name(c.refTable) +
               (c.refColumns.empty() ? QString() : u' ' + idents(c.refColumns)) +
               onDelete(c.onDelete);
    case TableConstraint::Kind::Check:
        return s + QStringLiteral("CHECK (") + expr(*c.check) + u')';
    }
    return s;
}

QString Printer::statement(const Statement& st) const {
    switch (st.kind) {
    case Statement::Kind::Select:
        return query(*st.as<SelectStatement>().query);
    case Statement::Kind::Insert: {
        const auto& s = st.as<InsertStatement>();
        QString out = QStringLiteral("INSERT INTO ") + name(s.table);
        if (s.alias)
            out += u' ' + ident(*s.alias);
        if (!s.columns.empty())
            out += u' ' + idents(s.columns);
        if (s.query)
            return out + u' ' + query(*s.query);
        return out + QStringLiteral(" VALUES (") + list(s.values) + u')';
    }
    case Statement::Kind::Update: {
        const auto& s = st.as<UpdateStatement>();
        QString out = QStringLiteral("UPDATE ") + name(s.table);
        if (s.alias)
            out += u' ' + ident(*s.alias);
        QStringList sets;
        for (const auto& a : s.assignments)
            sets.push_back(name(a.column) + QStringLiteral(" = ") + expr(*a.value));
        out += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (s.where)
            out += QStringLiteral(" WHERE ") + expr(*s.where);
        return out;
    }
    case Statement::Kind::Delete: {
        const auto& s = st.as<DeleteStatement>();
        QString out = s.withFrom ? QStringLiteral("DELETE FROM ") : QStringLiteral("DELETE ");
        out += name(s.table);
        if (s.alias)
            out += u' ' + ident(*s.alias);
        if (s.where)
            out += QStringLiteral(" WHERE ") + expr(*s.where);
        return out;
    }
    case Statement::Kind::Block: {
        QString out = QStringLiteral("BEGIN ");
        for (const StatementPtr& s : st.as<BlockStatement>().statements)
            out += statement(*s) + QStringLiteral("; ");
        return out + QStringLiteral("END;");
    }
    case Statement::Kind::Call: {
        const auto& c = st.as<CallStatement>();
        return name(c.name) + (c.parentheses ? u'(' + list(c.args) + u')' : QString());
    }
    case Statement::Kind::Null:
        return QStringLiteral("NULL");
    case Statement::Kind::Transaction: {
        const auto& t = st.as<TransactionStatement>();
        return (t.commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")) +
               (t.work ? QStringLiteral(" WORK") : QString());
    }
    case Statement::Kind::CreateTable: {
        const auto& s = st.as<CreateTableStatement>();
        QStringList elements;
        for (const ColumnDef& c : s.columns) {
            QString e = ident(c.name) + u' ' + type(c.type);
            if (c.defaultValue)
                e += QStringLiteral(" DEFAULT ") + expr(*c.defaultValue);
            for (const ColumnConstraint& k : c.constraints)
                e += u' ' + columnConstraint(k);
            elements.push_back(e);
        }
        for (const TableConstraint& k : s.constraints)
            elements.push_back(tableConstraint(k));
        QString out = (s.globalTemporary ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ")
                                         : QStringLiteral("CREATE TABLE ")) +
                      name(s.name) + QStringLiteral(" (") + elements.join(QStringLiteral(", ")) +
                      u')';
        if (s.onCommit == CreateTableStatement::OnCommit::PreserveRows)
            out += QStringLiteral(" ON COMMIT PRESERVE ROWS");
        else if (s.onCommit == CreateTableStatement::OnCommit::DeleteRows)
            out += QStringLiteral(" ON COMMIT DELETE ROWS");
        if (s.tablespace)
            out += QStringLiteral(" TABLESPACE ") + ident(*s.tablespace);
        return out;
    }
    case Statement::Kind::CreateIndex: {
        const auto& s = st.as<CreateIndexStatement>();
        QString out =
            (s.unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ")) +
            name(s.name) + QStringLiteral(" ON ") + name(s.table) + QStringLiteral(" (") +
            orderItems(s.items) + u')';
        if (s.tablespace)
            out += QStringLiteral(" TABLESPACE ") + ident(*s.tablespace);
        return out;
    }
    case Statement::Kind::CreateView: {
        const auto& s = st.as<CreateViewStatement>();
        return QStringLiteral("CREATE ") +
               (s.orReplace ? QStringLiteral("OR REPLACE ") : QString()) +
               (s.force ? QStringLiteral("FORCE ") : QString()) + QStringLiteral("VIEW ") +
               name(s.name) + (s.columns.empty() ? QString() : u' ' + idents(s.columns)) +
               QStringLiteral(" AS ") + query(*s.query);
    }
    case Statement::Kind::CreateSequence: {
        const auto& s = st.as<CreateSequenceStatement>();
        QString out = QStringLiteral("CREATE SEQUENCE ") + name(s.name);
        if (s.startWith)
            out += QStringLiteral(" START WITH ") + *s.startWith;
        if (s.incrementBy)
            out += QStringLiteral(" INCREMENT BY ") + *s.incrementBy;
        return out;
    }
    case Statement::Kind::Drop: {
        const auto& s = st.as<DropStatement>();
        return QStringLiteral("DROP ") + s.what + u' ' + name(s.name) +
               (s.cascade ? QStringLiteral(" CASCADE CONSTRAINTS") : QString());
    }
    case Statement::Kind::Truncate:
        return QStringLiteral("TRUNCATE TABLE ") + name(st.as<TruncateStatement>().table);
    case Statement::Kind::Account: {
        const auto& s = st.as<AccountStatement>();
        static const char* const actions[] = {"CREATE ", "ALTER ", "DROP "};
        QString out = QLatin1String(actions[static_cast<int>(s.action)]) +
                      (s.role ? QStringLiteral("ROLE ") : QStringLiteral("USER ")) + ident(s.name);
        if (s.notIdentified)
            out += QStringLiteral(" NOT IDENTIFIED");
        if (s.secret)
            out += QStringLiteral(" IDENTIFIED BY ") + secret(*s.secret);
        if (s.cascade)
            out += QStringLiteral(" CASCADE");
        return out;
    }
    case Statement::Kind::AlterSession: {
        const auto& s = st.as<AlterSessionStatement>();
        return QStringLiteral("ALTER SESSION SET ") + ident(s.parameter) + QStringLiteral(" = ") +
               quoted(s.value, u'\'');
    }
    case Statement::Kind::SetRole: {
        const auto& s = st.as<SetRoleStatement>();
        if (!s.role)
            return QStringLiteral("SET ROLE NONE");
        QString out = QStringLiteral("SET ROLE ") + ident(*s.role);
        if (s.secret) {
            // The rest of the text is the password; quoted when blanks or quotes at its ends
            // would not survive.
            const QString& p = *s.secret;
            const bool plain = !p.isEmpty() && !p.front().isSpace() && !p.back().isSpace() &&
                               !(p.size() >= 2 && p.startsWith(u'"') && p.endsWith(u'"'));
            out += QStringLiteral(" IDENTIFIED BY ") + (secrets_ == Secrets::Mask
                                                            ? QStringLiteral("********")
                                                        : plain ? p
                                                                : quoted(p, u'"'));
        }
        return out;
    }
    case Statement::Kind::Ignored: {
        const auto& s = st.as<IgnoredStatement>();
        if (secrets_ == Secrets::Mask) {
            static const QRegularExpression re(QStringLiteral("(IDENTIFIED\\s+BY\\s+)\\S.*$"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption);
            return QString(s.text).replace(re, QStringLiteral("\\1********"));
        }
        return s.text;
    }
    }
    return QString();
}

} // namespace

QString toOracleText(const Statement& statement, Secrets secrets) {
    return Printer(secrets).statement(statement);
}

QString toOracleText(const Query& query) {
    return Printer(Secrets::Mask).query(query);
}

QString toOracleText(const Expr& expr) {
    return Printer(Secrets::Mask).expr(expr);
}

} // namespace korva::suitedb::sql

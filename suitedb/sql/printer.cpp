// Oracle text of a syntax tree.
#include "suitedb/sql/printer.h"

#include "suitedb/sql/sql_writer.h"

#include <QRegularExpression>
#include <QStringList>

namespace korva::suitedb::sql {

namespace {

// Turns a parsed statement, query or expression back into text. Each toOracleText overload builds
// a short-lived Printer: the inherited SqlWriter walk writes queries, expressions and the common
// data statements, while Printer overrides the spellings that are Oracle's own. statement() picks
// the form by kind, calls itself for the statements inside a block and hands schema statements to
// ddl(). The mode kept in secrets_ decides whether a password comes out as text or asterisks.
// columnHeading() prints an expression through the same path and then condenses the result.
bool isPlainWord(const QString& s) {
    // The empty test must come first, since s[0] is read right after it. Digits, $ and # may
    // follow but not lead: a1$ passes, 1a does not.
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == u'_'))
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'))
            return false;
    return true;
}

// Inner quotes are doubled so that they do not end the name early: a"b becomes "a""b".
QString doubleQuoted(const QString& s) {
    return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The tree as the parser read it: what the shared walk writes, plus Oracle's own spellings.
class Printer : public SqlWriter {
public:
    explicit Printer(Secrets secrets) : secrets_(secrets) {}

    QString statement(const Statement& s);

protected:
    // The outer join mark belongs to the column reference, so it follows the complete name, as in
    // d.id(+).
    QString name(const NameRef& n) override {
        return SqlWriter::name(n) + (n.outerJoin ? QStringLiteral("(+)") : QString());
    }
    bool keepsOracleForms() const override { return true; }
    QString setOperator(Query::Kind kind) override {
        return kind == Query::Kind::Minus ? QStringLiteral(" MINUS ")
                                          : SqlWriter::setOperator(kind);
    }

private:
    // The mask has a fixed length, so it does not give away the password's size. When shown, tiger
    // stays bare, while 1abc or an empty password is put in double quotes.
    QString secret(const QString& s) const {
        if (secrets_ == Secrets::Mask)
            return QStringLiteral("********");
        return isPlainWord(s) ? s : doubleQuoted(s);
    }
    QString ddl(const Statement& st);

    Secrets secrets_;
};

// Called by statement() for the schema kinds. Each as<>() relies on the case label having
// established the kind, so a label and its cast must change together.
QString Printer::ddl(const Statement& st) {
    switch (st.kind) {
    case Statement::Kind::CreateTable: {
        const auto& s = st.as<CreateTableStatement>();
        QString out = (s.globalTemporary ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ")
                                         : QStringLiteral("CREATE TABLE ")) +
                      tableName(s.name) + u' ' + tableElements(s);
        // Any other onCommit value prints no clause, so a table declared without one stays without
        // one.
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
        QString out = createIndexText(s, tableName(s.name), tableName(s.table), true);
        if (s.tablespace)
            out += QStringLiteral(" TABLESPACE ") + ident(*s.tablespace);
        return out;
    }
    case Statement::Kind::CreateView: {
        const auto& s = st.as<CreateViewStatement>();
        // An empty column list is dropped together with its leading blank, so AS then follows the
        // view's name directly.
        return QStringLiteral("CREATE ") +
               (s.orReplace ? QStringLiteral("OR REPLACE ") : QString()) +
               (s.force ? QStringLiteral("FORCE ") : QString()) + QStringLiteral("VIEW ") +
               tableName(s.name) + (s.columns.empty() ? QString() : u' ' + idents(s.columns)) +
               QStringLiteral(" AS ") + query(*s.query);
    }
    case Statement::Kind::CreateSequence: {
        const auto& s = st.as<CreateSequenceStatement>();
        QString out = QStringLiteral("CREATE SEQUENCE ") + tableName(s.name);
        // The two options are independent, and their values are appended as stored, without
        // quoting.
        if (s.startWith)
            out += QStringLiteral(" START WITH ") + *s.startWith;
        if (s.incrementBy)
            out += QStringLiteral(" INCREMENT BY ") + *s.incrementBy;
        return out;
    }
    case Statement::Kind::Drop: {
        const auto& s = st.as<DropStatement>();
        return QStringLiteral("DROP ") + s.what + u' ' + tableName(s.name) +
               (s.cascade ? QStringLiteral(" CASCADE CONSTRAINTS") : QString());
    }
    case Statement::Kind::Truncate:
        return QStringLiteral("TRUNCATE TABLE ") + tableName(st.as<TruncateStatement>().table);
    // A kind that statement() forwards here needs its own case above, otherwise it prints as an
    // empty string.
    default:
        return QString();
    }
}

QString Printer::statement(const Statement& st) {
    switch (st.kind) {
    case Statement::Kind::Select:
        return query(*st.as<SelectStatement>().query);
    case Statement::Kind::Insert:
        return insert(st.as<InsertStatement>());
    case Statement::Kind::Update:
        return update(st.as<UpdateStatement>());
    case Statement::Kind::Delete: {
        const auto& s = st.as<DeleteStatement>();
        // The tree remembers whether FROM was written. Without it the text is built here, so that
        // DELETE t does not turn into DELETE FROM t.
        if (s.withFrom)
            return remove(s);
        return QStringLiteral("DELETE ") + tableName(s.table) +
               (s.alias ? alias(*s.alias) : QString()) + whereClause(s.where);
    }
    case Statement::Kind::Block: {
        QString out = QStringLiteral("BEGIN ");
        // Each inner statement brings its own semicolon and blank, which also separates the last
        // one from END: a lone commit gives BEGIN COMMIT; END;.
        for (const StatementPtr& s : st.as<BlockStatement>().statements)
            out += statement(*s) + QStringLiteral("; ");
        return out + QStringLiteral("END;");
    }
    case Statement::Kind::Call: {
        const auto& c = st.as<CallStatement>();
        // The parentheses flag is kept apart from the arguments, so p and p() stay distinct; with
        // the flag set and no arguments the brackets are still written.
        return dottedName(c.name) + (c.parentheses ? u'(' + list(c.args) + u')' : QString());
    }
    case Statement::Kind::Null:
        return QStringLiteral("NULL");
    case Statement::Kind::Transaction: {
        const auto& t = st.as<TransactionStatement>();
        return (t.commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")) +
               (t.work ? QStringLiteral(" WORK") : QString());
    }
    case Statement::Kind::CreateTable:
    case Statement::Kind::CreateIndex:
    case Statement::Kind::CreateView:
    case Statement::Kind::CreateSequence:
    case Statement::Kind::Drop:
    case Statement::Kind::Truncate:
        return ddl(st);
    case Statement::Kind::Account: {
        const auto& s = st.as<AccountStatement>();
        // Indexed by the numeric value of the action, so the order of these words must match the
        // order of the enum: value 1 gives ALTER.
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
               quotedText(s.value);
    }
    case Statement::Kind::SetRole: {
        const auto& s = st.as<SetRoleStatement>();
        // An absent role stands for NONE; returning here also protects the dereference of s.role
        // below.
        if (!s.role)
            return QStringLiteral("SET ROLE NONE");
        QString out = QStringLiteral("SET ROLE ") + ident(*s.role);
        if (s.secret) {
            // The rest of the text is the password; quoted when blanks or quotes at its ends
            // would not survive.
            const QString& p = *s.secret;
            // Unlike secret(), this lets blanks and quotes inside the password stay bare, as in my
            // pass. A password that itself begins and ends with a quote, such as "ab", would be
            // read back as ab, so it is written as """ab""". An empty one is quoted too.
            const bool plain = !p.isEmpty() && !p.front().isSpace() && !p.back().isSpace() &&
                               !(p.size() >= 2 && p.startsWith(u'"') && p.endsWith(u'"'));
            out += QStringLiteral(" IDENTIFIED BY ") + (secrets_ == Secrets::Mask
                                                            ? QStringLiteral("********")
                                                        : plain ? p
                                                                : doubleQuoted(p));
        }
        return out;
    }
    case Statement::Kind::Ignored: {
        const auto& s = st.as<IgnoredStatement>();
        if (secrets_ == Secrets::Mask) {
            // This statement is kept as raw text, so the password has to be found by pattern. The
            // dot also matches line breaks, so everything from the first non-blank after BY to the
            // end of the text is replaced, including any clause that follows the password.
            static const QRegularExpression re(QStringLiteral("(IDENTIFIED\\s+BY\\s+)\\S.*$"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption);
            // The replacement works on a copy, leaving the tree's text untouched; \1 puts back the
            // IDENTIFIED BY part with its original case and spacing.
            return QString(s.text).replace(re, QStringLiteral("\\1********"));
        }
        return s.text;
    }
    }
    // Reached only for a kind without a case above.
    return QString();
}

} // namespace

QString toOracleText(const Statement& statement, Secrets secrets) {
    return Printer(secrets).statement(statement);
}

// There is no Secrets parameter here or in the expression overload, so both print in masking mode.
QString toOracleText(const Query& query) {
    return Printer(Secrets::Mask).query(query);
}

QString toOracleText(const Expr& expr) {
    return Printer(Secrets::Mask).expr(expr);
}

QString columnHeading(const SelectItem& item) {
    if (item.alias)
        return item.alias->text;
    // Only the last part of a dotted name counts, so e.ename is headed ENAME. Returning before the
    // printer runs also keeps an outer join mark out of the heading. The name must have at least
    // one part.
    if (item.expr->kind == Expr::Kind::Name)
        return item.expr->as<NameRef>().name.parts.back().text;
    const QString text = toOracleText(*item.expr);
    QString out;
    QChar quote;
    for (const QChar c : text) {
        // quote holds the quote character currently open, or null outside quotes. The other kind
        // of quote inside is ordinary text, and a doubled quote closes and at once reopens, so the
        // state stays right.
        if (quote.isNull() && (c == u'\'' || c == u'"'))
            quote = c;
        else if (c == quote)
            quote = QChar();
        // The second test is true just for an opening quote, as a closing one has already reset
        // the state. So nvl(a, 'x y') becomes NVL(A,'X Y'): the blank after the comma goes, the
        // one inside the text stays.
        if (quote == u'"' || c == quote)
            out += c; // a quoted name is kept as written
        else if (quote.isNull() && c == u' ')
            continue;
        else
            out += c.toUpper();
    }
    return out;
}

} // namespace korva::suitedb::sql

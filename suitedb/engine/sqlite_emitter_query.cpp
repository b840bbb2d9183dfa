// The SQLite emitter's queries: schema names, the scopes that type columns, SELECT blocks, LIMIT.
#include "suitedb/engine/sqlite_emitter.h"

#include "suitedb/sql/grouping.h"
#include "suitedb/sql/outer_join.h"
#include "suitedb/sql/rownum.h"

#include <QStringList>
#include <algorithm>

namespace korva::suitedb::detail {

using namespace sql;

void SqliteEmitter::use(const QualifiedName& name, const char* privilege) {
    if (name.parts.size() == 2)
        use(name.parts[0].text + u'.' + name.parts[1].text, privilege);
}

void SqliteEmitter::use(const QString& object, const char* privilege) {
    const Translation::ObjectUse u{object, QLatin1String(privilege)};
    if (std::find(tr_.objectUses.begin(), tr_.objectUses.end(), u) == tr_.objectUses.end())
        tr_.objectUses.push_back(u);
}

QString SqliteEmitter::objectName(const QualifiedName& name, bool registerSchema) {
    const auto& parts = name.parts;
    if (registerSchema)
        use(name, "DDL"); // only a schema's DDL registers it
    if (parts.size() == 1) {
        // The engine's own tables (accounts with their password hashes, sequences, the catalog)
        // and SQLite's are the engine's alone: to SQL they do not exist.
        const QString upper = parts[0].text.toUpper();
        if (upper.startsWith(QLatin1String("KORVA_ENGINE_")) ||
            upper.startsWith(QLatin1String("SQLITE_")))
            throw ParseError(OraError::TableNotFound,
                             QStringLiteral("table or view does not exist"), name.pos(),
                             name.joined());
        return ident(parts[0]);
    }
    if (parts.size() != 2)
        throw ParseError(OraError::InvalidTableName, QStringLiteral("invalid table name"),
                         name.pos(), name.joined());
    if (registerSchema && !parts[0].quoted && !isSchema(parts[0].text)) {
        extraSchemas_.insert(parts[0].text);
        tr_.newSchemas.push_back(parts[0].text);
    }
    const QString joined = parts[0].text + QStringLiteral("__") + parts[1].text;
    return parts[0].quoted || parts[1].quoted
               ? u'"' + QString(joined).replace(u'"', QStringLiteral("\"\"")) + u'"'
               : joined;
}

QString SqliteEmitter::scopeTable(const QualifiedName& table) {
    const auto& parts = table.parts;
    return parts.size() == 2 ? parts[0].text + QStringLiteral("__") + parts[1].text
                             : parts.back().text;
}

QString SqliteEmitter::joinKeyword(TableRef::JoinType type) {
    return type == TableRef::JoinType::Cross ? QStringLiteral(", ") : SqlWriter::joinKeyword(type);
}

QString SqliteEmitter::nestedSetOperand(const QString& text) {
    // SQLite takes no parenthesised operands: a nested one becomes a sub-query.
    return QStringLiteral("SELECT * FROM (") + text + u')';
}

QString SqliteEmitter::selectItem(Query& block, std::size_t index) {
    const SelectItem& i = block.items[index];
    QString item = expr(*i.expr);
    // The rows of an INSERT ... SELECT are fitted to the columns they go to.
    if (fitBlocks_.contains(&block) && i.expr->kind != Expr::Kind::Star &&
        index < static_cast<std::size_t>(fitColumns_.size()))
        item = fitted(item, fitTable_, fitColumns_[static_cast<qsizetype>(index)]);
    return item + (i.alias ? alias(*i.alias) : QString());
}

QString SqliteEmitter::selectBlock(Query& q) {
    rewriteOuterJoins(q);
    rewriteRownumLimit(q);
    checkGrouping(q);
    return SqlWriter::selectBlock(q);
}

QString SqliteEmitter::rowLimit(Query& q) {
    QString s;
    if (q.fetchFirst || q.offset)
        s += QStringLiteral(" LIMIT ") +
             (q.fetchFirst ? child(*q.fetchFirst, Precedence::Additive) : QStringLiteral("-1"));
    if (q.offset)
        s += QStringLiteral(" OFFSET ") + child(*q.offset, Precedence::Additive);
    return s;
}

} // namespace korva::suitedb::detail

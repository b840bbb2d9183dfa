// A PostgreSQL session's statements: each Oracle statement parsed once; session statements run
// from their tree, the rest emitted once and run prepared with binds; cursors in batches.
#include "suitedb/postgres/pg_connection.h"

#include "suitedb/postgres/pg_error.h"
#include "suitedb/postgres/pg_private.h"
#include "suitedb/sql/parser.h"

#include <algorithm>

#include <libpq-fe.h>

namespace korva::suitedb::postgres {

using namespace detail;

namespace {

sql::StatementPtr parsed(const QString& sql) {
    try {
        return sql::parseStatement(sql);
    } catch (const sql::ParseError& e) {
        throw PgError(e.code(), e.text()); // as Oracle words it, without the position
    }
}

PgStatement emittedOf(sql::Statement& statement, const PgCatalog& catalog) {
    try {
        return emitPostgres(statement, catalog);
    } catch (const sql::ParseError& e) {
        throw PgError(e.code(), e.text());
    }
}

} // namespace

PgStatement PgConnection::emit(const QString& sql) {
    return emittedOf(*parsed(sql), catalog_);
}

namespace {

// The values of a command's binds, in the order of its $n.
std::vector<rtl::Variant> boundInOrder(const PgCommand& command,
                                       const std::vector<data::BoundParam>& params) {
    std::vector<rtl::Variant> values;
    for (const QString& name : command.binds) {
        auto it = std::find_if(params.begin(), params.end(), [&](const data::BoundParam& b) {
            return b.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == params.end())
            throw PgError(1008, QStringLiteral("not all variables bound"));
        values.push_back(it->value);
    }
    return values;
}

// A server-side cursor, fetched in batches: the server keeps the result (WITH HOLD: past the
// statement's own transaction, on disk beyond its memory), the client one batch at a time.
class PgCursor : public data::DriverCursor {
public:
    PgCursor(PgConnection& connection, const PgCommand& command,
             const std::vector<data::BoundParam>& params, int number)
        : connection_(connection), name_(QStringLiteral("korva_cursor_%1").arg(number)) {
        connection_.executeNative(
            QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR ").arg(name_) + command.text,
            boundInOrder(command, params));
        open_ = true;
        fill();
        columns_ = batch_.columns;
    }
    ~PgCursor() override {
        if (open_)
            try {
                connection_.executeNative(QStringLiteral("CLOSE ") + name_);
            } catch (const std::exception&) {
                // The session is gone, and its cursor with it.
            }
    }
    const std::vector<data::ColumnInfo>& columns() const override { return columns_; }
    bool fetch(std::vector<rtl::Variant>& row) override {
        if (next_ == batch_.rows.size()) {
            if (!open_)
                return false;
            fill();
            if (batch_.rows.empty())
                return false;
        }
        row = std::move(batch_.rows[next_++]);
        return true;
    }

private:
    void fill() {
        batch_ = connection_.executeNative(QStringLiteral("FETCH FORWARD 1000 FROM ") + name_);
        next_ = 0;
        if (batch_.rows.size() < 1000) {
            connection_.executeNative(QStringLiteral("CLOSE ") + name_);
            open_ = false;
        }
    }

    PgConnection& connection_;
    QString name_;
    bool open_ = false;
    std::vector<data::ColumnInfo> columns_;
    data::ResultSet batch_;
    std::size_t next_ = 0;
};

} // namespace

std::unique_ptr<data::DriverCursor>
PgConnection::openCursor(const QString& sql, const std::vector<data::BoundParam>& params) {
    std::shared_ptr<const PgStatement> statement = emitted_.value(sql);
    if (!statement) {
        // Only a query streams; sessions, grants, blocks and DDL run whole.
        bool query = false;
        try {
            query = sql::parseStatement(sql)->kind == sql::Statement::Kind::Select;
        } catch (const sql::ParseError&) {
        }
        if (!query)
            return DriverConnection::openCursor(sql, params);
        auto emitted = std::make_shared<PgStatement>(emit(sql));
        if (emitted_.size() >= 512)
            emitted_.clear();
        emitted_.insert(sql, emitted);
        statement = emitted;
    }
    if (statement->commands.size() != 1 || statement->block)
        return DriverConnection::openCursor(sql, params);
    return std::make_unique<PgCursor>(*this, statement->commands[0], params, ++cursorCount_);
}

data::ResultSet PgConnection::run(const PgCommand& command,
                                  const std::vector<data::BoundParam>& params) {
    std::vector<ParamValue> p;
    for (const rtl::Variant& value : boundInOrder(command, params))
        p.push_back(paramValue(value));
    std::vector<const char*> values;
    std::vector<Oid> types;
    QByteArray key = command.text.toUtf8();
    for (const ParamValue& v : p) {
        values.push_back(v.null ? nullptr : v.text.constData());
        types.push_back(v.type);
        key += '\x1f' + QByteArray::number(v.type);
    }
    PGresult* r = nullptr;
    if (!preparable(command.text)) {
        r = PQexecParams(connection_, command.text.toUtf8().constData(), static_cast<int>(p.size()),
                         types.data(), values.data(), nullptr, nullptr, 0);
    } else {
        QByteArray name = prepared_.value(QString::fromUtf8(key));
        if (name.isEmpty()) {
            if (prepared_.size() >= 512) {
                executeNative(QStringLiteral("DEALLOCATE ALL"));
                prepared_.clear();
            }
            name = "korva_" + QByteArray::number(++preparedCount_);
            PGresult* prep =
                PQprepare(connection_, name.constData(), command.text.toUtf8().constData(),
                          static_cast<int>(p.size()), types.data());
            if (!prep || PQresultStatus(prep) != PGRES_COMMAND_OK)
                raise(prep);
            PQclear(prep);
            prepared_.insert(QString::fromUtf8(key), name);
        }
        r = PQexecPrepared(connection_, name.constData(), static_cast<int>(p.size()), values.data(),
                           nullptr, nullptr, 0);
    }
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        raise(r, command.text.trimmed().startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive));
    ResultGuard guard{r};
    settleSessionState(false);
    return resultSet(r);
}

data::ResultSet PgConnection::execute(const QString& sql,
                                      const std::vector<data::BoundParam>& params) {
    std::shared_ptr<const PgStatement> statement = emitted_.value(sql);
    if (!statement) {
        const sql::StatementPtr tree = parsed(sql);
        // Session statements hold passwords or change the session: run, never cached.
        if (runSessionStatement(*tree))
            return {};
        auto emitted = std::make_shared<PgStatement>(emittedOf(*tree, catalog_));
        if (!emitted->changesCatalog) {
            if (emitted_.size() >= 512)
                emitted_.clear();
            emitted_.insert(sql, emitted);
        }
        statement = emitted;
    }
    const PgStatement& s = *statement;
    if (s.commands.empty())
        return {};
    data::ResultSet result;
    if (s.commands.size() == 1 && !s.block) {
        result = run(s.commands[0], params);
    } else {
        // A block, or DDL with its preparations: all or nothing.
        executeNative(QStringLiteral("BEGIN"));
        try {
            for (const PgCommand& c : s.commands)
                result.rowsAffected += run(c, params).rowsAffected;
            executeNative(QStringLiteral("COMMIT"));
        } catch (...) {
            if (PQstatus(connection_) == CONNECTION_OK) {
                PQclear(PQexec(connection_, "ROLLBACK"));
                // A state that cannot be stored again is the failure to report: the block's
                // own error would let its caller read a state that is no longer there.
                settleSessionState(true);
            }
            throw;
        }
    }
    if (s.changesCatalog)
        refreshCatalog();
    return result;
}

} // namespace korva::suitedb::postgres

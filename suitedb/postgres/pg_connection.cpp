// A PostgreSQL session running the Oracle dialect: parse, emit once, run prepared with binds.
#include "suitedb/postgres/pg_connection.h"

#include "suitedb/postgres/pg_error.h"
#include "suitedb/postgres/pg_support.h"
#include "suitedb/sql/function_rules.h"
#include "suitedb/sql/parser.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cstring>
#include <utility>

#include <libpq-fe.h>

namespace korva::suitedb::postgres {

namespace {

constexpr Oid numericOid = 1700;
constexpr Oid timestampOid = 1114;
// The SQLSTATE of korva_sql.set_session_state's notices.
constexpr const char* sessionStateNotice = "KS000";

// A ROLLBACK, or the COMMIT of a transaction that had failed: the transaction's writes are gone.
bool rolledBack(PGresult* r) {
    return std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0;
}

QString quotedText(const QString& s) {
    return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// One bound value as libpq takes it: its text (null for NULL) and the type the server gets.
struct ParamValue {
    QByteArray text;
    bool null = true;
    Oid type = 0;
};

ParamValue paramValue(const rtl::Variant& v) {
    ParamValue p;
    switch (v.type()) {
    case rtl::VarType::Empty:
    case rtl::VarType::Null:
        return p;
    case rtl::VarType::Date: {
        const QDateTime dt = v.toDateTime().toQDateTime();
        p.text = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        p.type = timestampOid;
        break;
    }
    case rtl::VarType::String:
    case rtl::VarType::UString:
    case rtl::VarType::OleStr: {
        const QString s = v.toString();
        if (s.isEmpty()) // '' is NULL
            return p;
        // Of unknown type: the server takes it as its context asks (a number, a date, a text).
        p.text = s.toUtf8();
        break;
    }
    case rtl::VarType::Double:
    case rtl::VarType::Single:
    case rtl::VarType::Currency:
        p.text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toUtf8();
        p.type = numericOid;
        break;
    case rtl::VarType::Boolean:
        p.text = v.toBool() ? "1" : "0";
        p.type = numericOid;
        break;
    default:
        p.text = QByteArray::number(static_cast<qlonglong>(v.toInt64()));
        p.type = numericOid;
        break;
    }
    p.null = false;
    return p;
}

data::FieldType fieldType(Oid type) {
    switch (type) {
    case 20:
    case 21:
    case 23:
    case 26:
    case 700:
    case 701:
    case 1700:
    case 16:
        return data::FieldType::Float;
    case 1082:
    case 1114:
    case 1184:
        return data::FieldType::DateTime;
    case 17:
        return data::FieldType::Blob;
    default:
        return data::FieldType::String;
    }
}

rtl::Variant dateValue(const char* text) {
    // ISO: "YYYY-MM-DD[ HH:MM:SS[.ffffff]][+zz]"
    const QString s = QString::fromLatin1(text);
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid())
        return rtl::Variant::fromUString(s);
    double seconds = 0;
    if (s.size() >= 19) {
        const QTime t = QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss"));
        seconds = t.msecsSinceStartOfDay() / 1000.0;
        if (s.size() > 19 && s[19] == u'.')
            seconds += QStringView(s)
                           .mid(19, s.indexOf(u'+', 19) < 0 ? -1 : s.indexOf(u'+', 19) - 19)
                           .toDouble();
    }
    return rtl::Variant::fromDate(
        rtl::DateTime::fromDays(rtl::DateTime::fromQDate(d).days() + seconds / 86400.0));
}

rtl::Variant value(const PGresult* r, int row, int column) {
    if (PQgetisnull(r, row, column))
        return rtl::Variant::null();
    const char* text = PQgetvalue(r, row, column);
    switch (PQftype(r, column)) {
    case 16:
        return rtl::Variant::fromDouble(text[0] == 't' ? 1.0 : 0.0);
    case 17: {
        size_t length = 0;
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        QByteArray raw(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
        PQfreemem(bytes);
        return rtl::Variant::fromString(raw);
    }
    default:
        break;
    }
    switch (fieldType(PQftype(r, column))) {
    case data::FieldType::Float:
        return rtl::Variant::fromDouble(QByteArray(text).toDouble());
    case data::FieldType::DateTime:
        return dateValue(text);
    default:
        return rtl::Variant::fromUString(QString::fromUtf8(text));
    }
}

data::ResultSet resultSet(const PGresult* r) {
    data::ResultSet out;
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        out.rowsAffected = QByteArray(PQcmdTuples(const_cast<PGresult*>(r))).toLongLong();
        return out;
    }
    out.returnsRows = true;
    const int columns = PQnfields(r), rows = PQntuples(r);
    for (int c = 0; c < columns; ++c)
        out.columns.push_back({QString::fromUtf8(PQfname(r, c)), fieldType(PQftype(r, c))});
    out.rows.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        std::vector<rtl::Variant> values;
        values.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            values.push_back(value(r, row, c));
        out.rows.push_back(std::move(values));
    }
    return out;
}

bool preparable(const QString& text) {
    return text.startsWith(QLatin1String("SELECT")) || text.startsWith(QLatin1String("INSERT")) ||
           text.startsWith(QLatin1String("UPDATE")) || text.startsWith(QLatin1String("DELETE")) ||
           text.startsWith(QLatin1String("WITH"));
}

struct ResultGuard {
    PGresult* r;
    ~ResultGuard() { PQclear(r); }
};

} // namespace

PgConnection::PgConnection(PGconn* connection, QStringList keywords, QStringList values)
    : connection_(connection), keywords_(std::move(keywords)), values_(std::move(values)) {}

PgConnection::~PgConnection() {
    PQfinish(connection_);
    if (loginConnection_)
        PQfinish(loginConnection_);
}

namespace {

PGconn* connect(const QStringList& keywords, const QStringList& values) {
    std::vector<QByteArray> k, v;
    for (const QString& s : keywords)
        k.push_back(s.toUtf8());
    for (const QString& s : values)
        v.push_back(s.toUtf8());
    std::vector<const char*> kp, vp;
    for (std::size_t i = 0; i < k.size(); ++i) {
        kp.push_back(k[i].constData());
        vp.push_back(v[i].constData());
    }
    kp.push_back(nullptr);
    vp.push_back(nullptr);
    return PQconnectdbParams(kp.data(), vp.data(), 1);
}

} // namespace

std::unique_ptr<PgConnection> PgConnection::open(const QString& connection, const QString& user,
                                                 const QString& password) {
    // A malformed string is refused without echoing it: it may hold a password.
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &parseError);
    if (!options) {
        PQfreemem(parseError);
        throw PgError(OraError::CannotResolveIdentifier,
                      QStringLiteral("TNS:could not resolve the connect identifier specified"));
    }
    PQconninfoFree(options);

    QStringList keywords{QStringLiteral("dbname"), QStringLiteral("application_name"),
                         QStringLiteral("client_encoding")};
    QStringList values{connection, QStringLiteral("korva"), QStringLiteral("UTF8")};
    if (!user.isEmpty()) {
        keywords.push_back(QStringLiteral("user"));
        values.push_back(user.toLower());
    }
    QStringList withPassword = keywords, passwordValues = values;
    if (!password.isEmpty()) {
        withPassword.push_back(QStringLiteral("password"));
        passwordValues.push_back(password);
    }
    PGconn* c = postgres::connect(withPassword, passwordValues);
    if (PQstatus(c) != CONNECTION_OK) {
        PgError e = connectionError(c, false);
        PQfinish(c);
        throw e;
    }
    std::unique_ptr<PgConnection> session(new PgConnection(c, keywords, values));
    session->prepareSession(c);
    session->refreshCatalog();
    return session;
}

QString PgConnection::user() const {
    return QString::fromUtf8(PQuser(loginConnection_ ? loginConnection_ : connection_));
}

void PgConnection::raise(PGresult* result, bool updating) {
    if (PQstatus(connection_) != CONNECTION_OK || !result) {
        PQclear(result);
        announcedState_.clear(); // the session, and its state, are gone
        throw connectionError(connection_, true);
    }
    PgError e = errorOf(result);
    PQclear(result);
    settleSessionState(true);
    if (updating && e.code() == OraError::CannotInsertNull)
        throw PgError(OraError::CannotUpdateToNull,
                      QStringLiteral("cannot update %1 to NULL")
                          .arg(e.message().section(QLatin1String("into "), 1)));
    throw e;
}

// Notices are never shown nor logged: the only ones kept are the announcements of session state.
void PgConnection::receiveNotice(void* self, const PGresult* notice) {
    const char* state = PQresultErrorField(notice, PG_DIAG_SQLSTATE);
    const char* name = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
    const char* value = PQresultErrorField(notice, PG_DIAG_MESSAGE_DETAIL);
    if (!state || std::strcmp(state, sessionStateNotice) != 0 || !name || !value)
        return;
    static_cast<PgConnection*>(self)->announcedState_.insert(QByteArray(name), QByteArray(value));
}

// Once a transaction has ended: committed, its announcements are history; failed or rolled back,
// the rollback took the state with it, and the last value announced for each name is stored
// again.
void PgConnection::settleSessionState(bool failed) {
    if (announcedState_.isEmpty() || PQtransactionStatus(connection_) != PQTRANS_IDLE)
        return;
    const QHash<QByteArray, QByteArray> announced = std::exchange(announcedState_, {});
    if (!failed)
        return;
    try {
        for (auto it = announced.cbegin(); it != announced.cend(); ++it)
            executeNative(QStringLiteral("SELECT korva_sql.store_session_state($1, $2::jsonb)"),
                          {rtl::Variant::fromUString(QString::fromUtf8(it.key())),
                           rtl::Variant::fromUString(QString::fromUtf8(it.value()))});
    } catch (const PgError& e) {
        if (e.code() == OraError::EndOfCommunication)
            throw;
        throw PgError(OraError::RecursiveSql,
                      QStringLiteral("error occurred at recursive SQL level 1\n") + e.message());
    }
}

data::ResultSet PgConnection::executeNative(const QString& sql,
                                            const std::vector<rtl::Variant>& params) {
    const QByteArray text = sql.toUtf8();
    PGresult* r = nullptr;
    if (params.empty()) {
        r = PQexec(connection_, text.constData());
    } else {
        std::vector<ParamValue> p;
        std::vector<const char*> values;
        std::vector<Oid> types;
        for (const rtl::Variant& v : params)
            p.push_back(paramValue(v));
        for (const ParamValue& v : p) {
            values.push_back(v.null ? nullptr : v.text.constData());
            types.push_back(v.type);
        }
        r = PQexecParams(connection_, text.constData(), static_cast<int>(p.size()), types.data(),
                         values.data(), nullptr, nullptr, 0);
    }
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
        raise(r);
    ResultGuard guard{r};
    settleSessionState(rolledBack(r));
    return resultSet(r);
}

void PgConnection::installSupport() {
    executeNative(supportScript());
    refreshCatalog();
}

void PgConnection::refreshCatalog() {
    PgCatalog c;
    for (const auto& row :
         executeNative(QStringLiteral("SELECT nspname FROM pg_catalog.pg_namespace WHERE nspname "
                                      "= pg_catalog.upper(nspname) AND nspname !~ '^PG_'"))
             .rows)
        c.schemas.insert(row[0].toString());
    for (const auto& row :
         executeNative(
             QStringLiteral("SELECT n.nspname || '.' || p.proname FROM pg_catalog.pg_proc p JOIN "
                            "pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname "
                            "= pg_catalog.upper(n.nspname) AND n.nspname !~ '^PG_'"))
             .rows)
        c.addFunction(row[0].toString());
    const auto registered = executeNative(
        QStringLiteral("SELECT pg_catalog.to_regclass('korva_sql.temporary_table') IS NOT NULL"));
    if (!registered.rows.empty() && registered.rows[0][0].toDouble() != 0) {
        for (const auto& row :
             executeNative(QStringLiteral("SELECT table_name, definition FROM "
                                          "korva_sql.temporary_table ORDER BY table_name"))
                 .rows) {
            const QString name = row[0].toString();
            c.temporaryTables.insert(name);
            // The definitions are the emitter's own text, kept by the database's owner.
            executeNative(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") +
                          quoteIdentifier(name) + u' ' + row[1].toString());
        }
    }
    // Columns of the schemas' tables and views, and of this session's private tables (named
    // "S.T" in its temporary schema), in their order.
    for (const auto& row :
         executeNative(
             QStringLiteral("SELECT CASE WHEN c.relnamespace = pg_catalog.pg_my_temp_schema() "
                            "THEN c.relname ELSE n.nspname || '.' || c.relname END, a.attname, "
                            "t.typcategory, CASE WHEN t.typcategory = 'S' AND a.atttypmod > 4 "
                            "THEN a.atttypmod - 4 ELSE 0 END FROM pg_catalog.pg_attribute a JOIN "
                            "pg_catalog.pg_class c ON c.oid = a.attrelid JOIN "
                            "pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN "
                            "pg_catalog.pg_type t ON t.oid = a.atttypid WHERE c.relkind IN ('r', "
                            "'v', 'p') AND a.attnum > 0 AND NOT a.attisdropped AND ((n.nspname = "
                            "pg_catalog.upper(n.nspname) AND n.nspname !~ '^PG_') OR "
                            "c.relnamespace = pg_catalog.pg_my_temp_schema()) ORDER BY 1, "
                            "a.attnum"))
             .rows) {
        const QString category = row[2].toString();
        const sql::ValueType type = category == QLatin1String("N")   ? sql::ValueType::Number
                                    : category == QLatin1String("S") ? sql::ValueType::Text
                                    : category == QLatin1String("D") ? sql::ValueType::Date
                                                                     : sql::ValueType::Unknown;
        c.columns[row[0].toString()].push_back(
            {row[1].toString(), type, static_cast<int>(row[3].toDouble())});
    }
    catalog_ = std::move(c);
    emitted_.clear();
}

PgStatement PgConnection::emit(const QString& sql) {
    try {
        return emitPostgres(*sql::parseStatement(sql), catalog_);
    } catch (const sql::ParseError& e) {
        throw PgError(e.code(), e.text()); // as Oracle words it, without the position
    }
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

data::ResultSet PgConnection::runAccount(const QString& sql) {
    sql::StatementPtr parsed;
    try {
        parsed = sql::parseStatement(sql);
    } catch (const sql::ParseError& e) {
        throw PgError(e.code(), e.text()); // as Oracle words it, without the position
    }
    if (parsed->kind == sql::Statement::Kind::SetRole) {
        const auto& s = parsed->as<sql::SetRoleStatement>();
        if (!s.role) {
            leaveRoleSession();
            executeNative(QStringLiteral("RESET ROLE"));
        } else
            setRole(s.role->text, s.secret);
        return {};
    }
    if (parsed->kind == sql::Statement::Kind::AlterSession) {
        const auto& s = parsed->as<sql::AlterSessionStatement>();
        QString setting;
        QString value = s.value;
        const auto invalidEnvironment = [] {
            return PgError(12705, QStringLiteral("Cannot access NLS data files or invalid "
                                                 "environment specified"));
        };
        if (s.parameter.is("NLS_DATE_FORMAT")) {
            setting = QStringLiteral("korva.nls_date_format");
        } else if (s.parameter.is("NLS_NUMERIC_CHARACTERS")) {
            setting = QStringLiteral("korva.nls_numeric_characters");
            if (value.size() != 2 || value[0] == value[1])
                throw invalidEnvironment();
        } else if (s.parameter.is("NLS_DATE_LANGUAGE")) {
            setting = QStringLiteral("korva.nls_date_language");
            const sql::DateLanguage* language = sql::dateLanguage(value);
            if (!language)
                throw invalidEnvironment();
            value = QLatin1String(language->name);
        } else if (s.parameter.is("NLS_CURRENCY")) {
            setting = QStringLiteral("korva.nls_currency");
        } else {
            throw PgError(2248, QStringLiteral("invalid option for ALTER SESSION"));
        }
        executeNative(QStringLiteral("SELECT pg_catalog.set_config($1, $2, false)"),
                      {rtl::Variant::fromUString(setting), rtl::Variant::fromUString(value)});
        return {};
    }
    const auto& s = parsed->as<sql::AccountStatement>();
    const QString role = s.name.text.toLower();
    const QString quoted = quoteIdentifier(role);
    if (s.action == sql::AccountStatement::Action::Drop) {
        executeNative(QStringLiteral("DROP ROLE ") + quoted);
        return {};
    }
    QString clause = QStringLiteral(" NOLOGIN");
    if (s.secret) {
        // Only a verifier made here reaches the server: no password in its text or its logs.
        char* verifier = PQencryptPasswordConn(connection_, s.secret->toUtf8().constData(),
                                               role.toUtf8().constData(), "scram-sha-256");
        if (!verifier)
            throw PgError(988, QStringLiteral("missing or invalid password(s)"));
        clause = QStringLiteral(" LOGIN PASSWORD ") + quotedText(QString::fromUtf8(verifier));
        PQfreemem(verifier);
    }
    const bool create = s.action == sql::AccountStatement::Action::Create;
    if (!create && !s.secret)
        return {};
    executeNative((create ? QStringLiteral("CREATE ROLE ") : QStringLiteral("ALTER ROLE ")) +
                  quoted + clause);
    return {};
}

void PgConnection::setRole(const QString& oracleRole, const std::optional<QString>& password) {
    const QString role = oracleRole.toLower();
    const QString upper = oracleRole.toUpper();
    const auto notGranted = [&] {
        return PgError(OraError::RoleNotGranted,
                       QStringLiteral("role '%1' not granted or does not exist").arg(upper));
    };
    const auto found = executeNative(
        QStringLiteral("SELECT rolcanlogin FROM pg_catalog.pg_roles WHERE rolname = $1"),
        {rtl::Variant::fromUString(role)});
    if (found.rows.empty())
        throw notGranted();
    if (found.rows[0][0].toDouble() == 0) {
        // A role without a password is the server's own membership.
        leaveRoleSession();
        const auto member = executeNative(
            QStringLiteral("SELECT pg_catalog.pg_has_role(session_user, $1, 'MEMBER')"),
            {rtl::Variant::fromUString(role)});
        if (member.rows.empty() || member.rows[0][0].toDouble() == 0)
            throw notGranted();
        // The session's private tables belong to its login; the role must reach them too.
        executeNative(QStringLiteral("RESET ROLE"));
        for (const QString& table : catalog_.temporaryTables)
            executeNative(QStringLiteral("GRANT ALL ON pg_temp.%1 TO %2")
                              .arg(quoteIdentifier(table), quoteIdentifier(role)));
        try {
            executeNative(QStringLiteral("SET ROLE ") + quoteIdentifier(role));
        } catch (const PgError& e) {
            if (e.code() == OraError::InsufficientPrivileges)
                throw notGranted();
            throw;
        }
        return;
    }
    // A role with a password: its rights are reached only through a session logged in as the
    // role, which the server opens only with the role's password (role_sessions.sql).
    const auto passwordError = [&] {
        return PgError(OraError::RolePassword,
                       QStringLiteral("missing or invalid password for role '%1'").arg(upper));
    };
    if (!password || password->isEmpty())
        throw passwordError();
    PGconn* login = loginConnection_ ? loginConnection_ : connection_;
    const auto ticket = nativeOn(login, QStringLiteral("SELECT korva_sql.request_role($1)"),
                                 {rtl::Variant::fromUString(role)});
    if (ticket.rows.empty() || ticket.rows[0][0].isNull())
        throw notGranted();
    QStringList keywords = keywords_, values = values_;
    const qsizetype userAt = keywords.indexOf(QStringLiteral("user"));
    if (userAt >= 0) {
        keywords.removeAt(userAt);
        values.removeAt(userAt);
    }
    keywords << QStringLiteral("user") << QStringLiteral("password");
    values << role << *password;
    PGconn* roleConnection = postgres::connect(keywords, values);
    if (PQstatus(roleConnection) != CONNECTION_OK) {
        PQfinish(roleConnection);
        throw passwordError();
    }
    PGconn* previous = connection_;
    try {
        prepareSession(roleConnection);
        nativeOn(roleConnection, QStringLiteral("SELECT korva_sql.act_for_login($1)"),
                 {ticket.rows[0][0]});
        useConnection(roleConnection);
        carrySessionFrom(previous);
    } catch (...) {
        connection_ = previous;
        PQfinish(roleConnection);
        prepared_.clear();
        refreshCatalog();
        throw;
    }
    if (loginConnection_)
        PQfinish(previous);
    else
        loginConnection_ = previous;
}

bool PgConnection::grantRole(bool grant, const QString& role, const QString& grantee) {
    const auto found = executeNative(
        QStringLiteral("SELECT rolcanlogin FROM pg_catalog.pg_roles WHERE rolname = $1"),
        {rtl::Variant::fromUString(role)});
    if (found.rows.empty())
        return false; // an object privilege: not kept
    if (found.rows[0][0].toDouble() == 0) {
        // A role without a password is the server's own membership.
        executeNative(
            (grant ? QStringLiteral("GRANT %1 TO %2") : QStringLiteral("REVOKE %1 FROM %2"))
                .arg(quoteIdentifier(role), quoteIdentifier(grantee)));
        return true;
    }
    const std::vector<rtl::Variant> names{rtl::Variant::fromUString(grantee),
                                          rtl::Variant::fromUString(role)};
    try {
        // A membership from before would still let a plain SET ROLE in without the password.
        if (!executeNative(QStringLiteral("SELECT 1 FROM pg_catalog.pg_auth_members m WHERE "
                                          "m.roleid = $2::regrole AND m.member = $1::regrole"),
                           names)
                 .rows.empty())
            executeNative(QStringLiteral("REVOKE %1 FROM %2")
                              .arg(quoteIdentifier(role), quoteIdentifier(grantee)));
        executeNative(grant ? QStringLiteral("INSERT INTO korva_sql.role_grant (grantee, role) "
                                             "VALUES ($1, $2) ON CONFLICT DO NOTHING")
                            : QStringLiteral("DELETE FROM korva_sql.role_grant WHERE grantee = $1 "
                                             "AND role = $2"),
                      names);
    } catch (const PgError& e) {
        if (e.code() == OraError::InsufficientPrivileges || e.code() == OraError::TableNotFound)
            throw PgError(OraError::InsufficientPrivileges,
                          QStringLiteral("insufficient privileges"));
        throw;
    }
    return true;
}

void PgConnection::grantObject(bool grant, const QString& privileges, const QString& schema,
                               const QString& name, const QString& grantee) {
    static const QStringList known{QStringLiteral("SELECT"),  QStringLiteral("INSERT"),
                                   QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),
                                   QStringLiteral("EXECUTE"), QStringLiteral("ALL")};
    QStringList list;
    for (const QString& p : privileges.split(u',')) {
        const QString privilege = p.trimmed().toUpper();
        if (!known.contains(privilege))
            throw PgError(990, QStringLiteral("missing or invalid privilege"));
        list.push_back(privilege);
    }
    const QString to = grantee.compare(QLatin1String("PUBLIC"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("PUBLIC")
                           : quoteIdentifier(grantee.toLower());
    const QString verb = grant ? QStringLiteral("GRANT ") : QStringLiteral("REVOKE ");
    const QString direction = grant ? QStringLiteral(" TO ") : QStringLiteral(" FROM ");
    // Each session makes its own private tables: nothing to grant on the server.
    if (catalog_.temporaryTables.contains(schema + u'.' + name))
        return;
    const std::vector<rtl::Variant> names{rtl::Variant::fromUString(schema),
                                          rtl::Variant::fromUString(name)};
    QStringList objects;
    bool table = false;
    for (const auto& row :
         executeNative(
             QStringLiteral("SELECT pg_catalog.format('%I.%I', n.nspname, c.relname) FROM "
                            "pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON "
                            "n.oid = c.relnamespace WHERE n.nspname = $1 AND c.relname "
                            "= $2 AND c.relkind IN ('r', 'v', 'p')"),
             names)
             .rows) {
        objects.push_back(QStringLiteral("TABLE ") + row[0].toString());
        table = true;
    }
    // A package is its functions "PACKAGE.NAME"; a stand-alone function or procedure its own.
    for (const auto& row :
         executeNative(QStringLiteral("SELECT p.oid::pg_catalog.regprocedure::text FROM "
                                      "pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON "
                                      "n.oid = p.pronamespace WHERE n.nspname = $1 AND (p.proname "
                                      "= $2 OR pg_catalog.starts_with(p.proname, $2 || '.'))"),
                       names)
             .rows)
        objects.push_back(QStringLiteral("FUNCTION ") + row[0].toString());
    if (objects.isEmpty())
        throw PgError(OraError::TableNotFound, QStringLiteral("table or view does not exist"));
    if (!table && (list.size() != 1 ||
                   (list[0] != QLatin1String("EXECUTE") && list[0] != QLatin1String("ALL"))))
        throw PgError(2225, QStringLiteral("only EXECUTE and DEBUG privileges are valid for "
                                           "procedures"));
    if (table && list.contains(QLatin1String("EXECUTE")))
        throw PgError(2224, QStringLiteral("EXECUTE privilege not allowed for tables"));
    if (grant)
        executeNative(QStringLiteral("GRANT USAGE ON SCHEMA ") + quoteIdentifier(schema) +
                      direction + to);
    for (const QString& object : objects)
        executeNative(verb + (table ? list.join(QStringLiteral(", ")) : QStringLiteral("EXECUTE")) +
                      QStringLiteral(" ON ") + object + direction + to);
}

void PgConnection::leaveRoleSession() {
    if (!loginConnection_)
        return;
    PGconn* roleConnection = connection_;
    useConnection(std::exchange(loginConnection_, nullptr));
    try {
        carrySessionFrom(roleConnection);
    } catch (...) {
        PQfinish(roleConnection);
        throw;
    }
    PQfinish(roleConnection);
}

void PgConnection::prepareSession(PGconn* connection) {
    PQsetNoticeReceiver(connection, &PgConnection::receiveNotice, this);
    // Statements are prepared once per session but planned for each run's values: after five
    // runs PostgreSQL would otherwise keep one generic plan, which for the report's statement
    // (period, optional filters) is a third slower on a month of a million movements.
    nativeOn(connection, QStringLiteral("SET search_path = korva_sql, pg_catalog, public; SET "
                                        "datestyle = 'ISO, YMD'; SET intervalstyle = 'postgres'; "
                                        "SET plan_cache_mode = force_custom_plan"));
}

void PgConnection::carrySessionFrom(PGconn* previous) {
    // The session's settings (NLS, the company), the state its server objects keep and the rows
    // of its private tables.
    for (const auto& row :
         nativeOn(previous, QStringLiteral("SELECT name, setting FROM pg_catalog.pg_settings "
                                           "WHERE name LIKE 'korva.%'"))
             .rows)
        executeNative(QStringLiteral("SELECT pg_catalog.set_config($1, $2, false)"),
                      {row[0], row[1]});
    for (const auto& row :
         nativeOn(previous,
                  QStringLiteral("SELECT name, value::text FROM korva_sql.session_states()"))
             .rows)
        executeNative(QStringLiteral("SELECT korva_sql.store_session_state($1, $2::jsonb)"),
                      {row[0], row[1]});
    for (const QString& table : catalog_.temporaryTables) {
        const QString name = QStringLiteral("pg_temp.") + quoteIdentifier(table);
        executeNative(QStringLiteral("TRUNCATE ") + name);
        PGresult* r = PQexec(previous, ("COPY " + name + " TO STDOUT").toUtf8().constData());
        if (!r || PQresultStatus(r) != PGRES_COPY_OUT) {
            PQclear(r);
            throw connectionError(previous, true);
        }
        PQclear(r);
        QByteArray rows;
        char* buffer = nullptr;
        int size = 0;
        while ((size = PQgetCopyData(previous, &buffer, 0)) > 0) {
            rows.append(buffer, size);
            PQfreemem(buffer);
        }
        while ((r = PQgetResult(previous)))
            PQclear(r);
        if (rows.isEmpty())
            continue;
        bool sent = false;
        copyIn(QStringLiteral("COPY ") + name + QStringLiteral(" FROM STDIN"),
               [&](QByteArray& line) {
                   if (sent)
                       return false;
                   line = rows;
                   return sent = true;
               });
    }
}

void PgConnection::useConnection(PGconn* connection) {
    connection_ = connection;
    prepared_.clear();
    announcedState_.clear();
    refreshCatalog();
}

data::ResultSet PgConnection::nativeOn(PGconn* connection, const QString& sql,
                                       const std::vector<rtl::Variant>& params) {
    PGconn* current = std::exchange(connection_, connection);
    try {
        data::ResultSet result = executeNative(sql, params);
        connection_ = current;
        return result;
    } catch (...) {
        connection_ = current;
        throw;
    }
}

data::ResultSet PgConnection::execute(const QString& sql,
                                      const std::vector<data::BoundParam>& params) {
    std::shared_ptr<const PgStatement> statement = emitted_.value(sql);
    if (!statement) {
        // Session statements hold passwords or change the session: never cached.
        static const QRegularExpression session(
            QStringLiteral(
                "^\\s*(SET\\s+ROLE|ALTER\\s+SESSION|(CREATE|ALTER|DROP)\\s+(USER|ROLE))\\b"),
            QRegularExpression::CaseInsensitiveOption);
        if (session.match(sql).hasMatch())
            return runAccount(sql);
        static const QRegularExpression roleGrant(
            QStringLiteral("^\\s*(GRANT|REVOKE)\\s+([A-Za-z][A-Za-z0-9_$#]*)\\s+(TO|FROM)\\s+"
                           "([A-Za-z][A-Za-z0-9_$#]*)\\s*;?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression objectGrant(
            QStringLiteral("^\\s*(GRANT|REVOKE)\\s+([A-Za-z]+(?:\\s*,\\s*[A-Za-z]+)*)\\s+ON\\s+"
                           "([A-Za-z][A-Za-z0-9_$#]*)\\.([A-Za-z][A-Za-z0-9_$#]*)\\s+(TO|FROM)\\s+"
                           "([A-Za-z][A-Za-z0-9_$#]*)\\s*;?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        if (const auto m = objectGrant.match(sql); m.hasMatch()) {
            const bool grant =
                m.captured(1).compare(QLatin1String("GRANT"), Qt::CaseInsensitive) == 0;
            if (grant == (m.captured(5).compare(QLatin1String("TO"), Qt::CaseInsensitive) == 0)) {
                grantObject(grant, m.captured(2), m.captured(3).toUpper(), m.captured(4).toUpper(),
                            m.captured(6));
                return {};
            }
        }
        if (const auto m = roleGrant.match(sql); m.hasMatch()) {
            const bool grant =
                m.captured(1).compare(QLatin1String("GRANT"), Qt::CaseInsensitive) == 0;
            const QString role = m.captured(2).toLower(), grantee = m.captured(4).toLower();
            if (grant == (m.captured(3).compare(QLatin1String("TO"), Qt::CaseInsensitive) == 0))
                if (grantRole(grant, role, grantee))
                    return {};
        }
        auto emitted = std::make_shared<PgStatement>(emit(sql));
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

long long PgConnection::copyIn(const QString& copyCommand,
                               const std::function<bool(QByteArray&)>& nextLine) {
    PGresult* r = PQexec(connection_, copyCommand.toUtf8().constData());
    if (!r || PQresultStatus(r) != PGRES_COPY_IN)
        raise(r);
    PQclear(r);
    QByteArray buffer, line;
    bool ok = true;
    while (ok && nextLine(line)) {
        buffer += line;
        line.clear();
        if (buffer.size() >= (1 << 20)) {
            ok = PQputCopyData(connection_, buffer.constData(), static_cast<int>(buffer.size())) ==
                 1;
            buffer.clear();
        }
    }
    if (ok && !buffer.isEmpty())
        ok = PQputCopyData(connection_, buffer.constData(), static_cast<int>(buffer.size())) == 1;
    if (!ok || PQputCopyEnd(connection_, nullptr) != 1)
        throw connectionError(connection_, true);
    r = PQgetResult(connection_);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK)
        raise(r);
    const long long rows = QByteArray(PQcmdTuples(r)).toLongLong();
    PQclear(r);
    while ((r = PQgetResult(connection_)))
        PQclear(r);
    return rows;
}

void PgConnection::executeScript(const QString& script) {
    for (const QString& statement : sql::splitScript(script))
        execute(statement, {});
}

PgConnection* pgConnection(data::DriverConnection& connection) {
    return dynamic_cast<PgConnection*>(&connection);
}

} // namespace korva::suitedb::postgres

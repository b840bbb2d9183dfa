// Database faults a user can meet, on real database files: each ends in a readable message
// through the module's error handler, and nothing is lost or half-written.
#include "errors/erro.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_message_service.h"
#include "session/routines.h"
#include "suitedb/engine/embedded_driver.h"
#include "tests/module/suite_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva::test {
namespace {

// Locks, damages, fills or write-protects real copies of the suite database and checks what the
// user is then told. connectHost opens a copy through the engine, dataBase takes over that handle,
// and runAsModule runs SQL on it under ui::guard, so a failure travels to F_Erro->Translate and
// ends in the error dialog, or in the standard message box when the translation fails too. The raw
// helpers go to the file through SQLite itself, so what they report does not depend on the engine
// under test.
const char* const secret = "senha-que-nao-aparece";

// Hashes the whole content, so one changed byte anywhere shows. A file that cannot be opened gives
// an empty array instead of an error.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs one statement on the file outside the engine; throws on failure.
void rawExec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocates the message and the caller must free it, so the text is copied before
        // the free and thrown after it. The pointer can be null, for example when memory runs out.
        const std::string text = message ? message : "sqlite error";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

// `immutable` reads a file that cannot be written (no shared-memory file for its WAL).
long long rawCount(const QString& path, const char* sql, bool immutable = false) {
    // No step reports an error here: if the open, the prepare or the first row fails, value stays
    // -1, which no real count equals, so the caller's comparison fails.
    sqlite3* db = nullptr;
    // SQLite reads the immutable option only from a file: URI. The encoding keeps a '?' or '#' in
    // the path from being taken as the start of the options.
    const QByteArray name =
        immutable ? QUrl::fromLocalFile(path).toEncoded() + "?immutable=1" : path.toUtf8();
    sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* statement = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    // Both calls accept null, so one exit serves success and failure. The handle needs closing
    // even after a failed open, since SQLite usually returns one anyway.
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return value;
}

// Returns the first row of SQLite's own check, which is "ok" for a sound file and otherwise the
// first problem found. An empty string means that the check could not run.
QString integrityCheck(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        result =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    // The column text belongs to the statement and dies with it, so result takes its copy before
    // this call.
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return result;
}

// Holds one application with scripted messages, the module's dataBase and the host connections it
// borrows from. The tests choose how dataBase connects: with setHandle from a host that is already
// open, or with setParams so that the connection is first tried inside the guarded statement.
class DatabaseFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = rtl::formatSettings();
        app = std::make_unique<ui::Application>();
        auto scripted = std::make_unique<ui::ScriptedMessageService>();
        // The application takes ownership in the next line; this plain pointer stays usable until
        // app.reset() in TearDown.
        messages = scripted.get();
        app->setMessageService(std::move(scripted));
        erro = app->constructForm<TF_Erro>();
        F_Erro = erro;
        // An exception that Translate itself throws leaves this handler, and the application then
        // shows it in the standard error box.
        app->setExceptionHandler([](const std::exception& e) { F_Erro->Translate(nullptr, e); });
        dataBase.setDatabaseName(QString::fromLatin1(databaseAlias));
    }

    void TearDown() override {
        // Goes from users to owner: the application with its forms, then dataBase, which may be on
        // a borrowed handle, then the hosts that own the connections.
        app.reset();
        dataBase.close();
        hosts.clear();
        // The temporary folder is removed when the fixture is destroyed, after TearDown. Not even
        // the superuser can delete a file while it is immutable, so the flag has to come off here.
        for (const QString& path : immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        rtl::setFormatSettings(saved);
    }

    // A copy of the test suite database, made from the one built for this program.
    QString freshCopy(const QString& name) {
        // Recent changes may still sit in the write-ahead log beside the database. The checkpoint
        // moves them into the main file, the only one copied.
        ownerSession().executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const QString path = dir.filePath(name);
        // QFile::copy refuses to replace an existing file.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(suiteDatabasePath(), path));
        // The copy inherits the permissions of its source, so write access is set explicitly.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // A host connection on `path` (the embedded engine directly, so the test reaches its file).
    data::Database& connectHost(const QString& path, int busyTimeout = -1) {
        auto database = std::make_unique<data::Database>();
        // The number is the count of live hosts, so the first is Fault_Host_0 and numbering starts
        // again after hosts.clear().
        database->setDatabaseName(QStringLiteral("Fault_Host_%1").arg(hosts.size()));
        database->setDriverName(QStringLiteral("SUITEDB"));
        QStringList params{QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=demo"),
                           QStringLiteral("PASSWORD=") + QString::fromLatin1(userPassword)};
        // A negative value leaves the parameter out, so the engine's default applies.
        if (busyTimeout >= 0)
            params << QStringLiteral("BUSY TIMEOUT=%1").arg(busyTimeout);
        database->setParams(params);
        database->open();
        // As the host program does: its statements act through the suite's role.
        data::Query role;
        // The query finds its connection by name, which is why the database is named and opened
        // first.
        role.setDatabaseName(database->databaseName());
        role.addSql(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") +
                    QString::fromLatin1(rolePassword));
        role.execSql();
        // Only a connection that opened and took its role gets here; an earlier exception destroys
        // it. The returned reference survives growth of the vector, because the vector holds
        // pointers, but not hosts.clear().
        hosts.push_back(std::move(database));
        return *hosts.back();
    }

    // Gives access to native SQLite statements on the very connection the module shares. The
    // session pointer is dereferenced unchecked, so the database must be open on the embedded
    // engine.
    static suitedb::ServerSession& fileSession(data::Database& database) {
        return *suitedb::serverSession(database.connection());
    }

    // A statement of the module on Data_Base, run as an event handler runs: a failure goes to
    // the module's error handler. True when it succeeded.
    bool runAsModule(const QString& sql, bool returnsRows = false) {
        // The query lives inside the guarded function, so a connection that fails to open on first
        // use is handled like a failing statement.
        return ui::guard([&] {
            data::Query query;
            query.setDatabaseName(QString::fromLatin1(databaseAlias));
            query.setSql({sql});
            if (returnsRows)
                query.open();
            else
                query.execSql();
        });
    }

    // True when the error dialog was shown with `text`.
    ::testing::AssertionResult dialogShowed(const QString& text) {
        // The whole list is compared, so a dialog left over from an earlier step also fails the
        // check; call clearRecord() between steps. The memo can be read after the dialog closed
        // because the form lives on.
        if (messages->modalRuns() != std::vector<QString>{QStringLiteral("F_Erro")})
            return ::testing::AssertionFailure() << "the error dialog was not shown alone";
        if (erro->memo()->toPlainText() != text)
            return ::testing::AssertionFailure()
                   << "it showed: " << erro->memo()->toPlainText().toStdString();
        return ::testing::AssertionSuccess();
    }

    rtl::FormatSettings saved;
    QTemporaryDir dir;
    std::unique_ptr<ui::Application> app;
    ui::ScriptedMessageService* messages = nullptr;
    TF_Erro* erro = nullptr;
    data::Database dataBase;
    std::vector<std::unique_ptr<data::Database>> hosts;
    QStringList immutable;
};

TEST_F(DatabaseFaultsTest, AMissingFileIsNamedAndTheModuleWorksOnceTheHostReconnects) {
    const QString missing = dir.filePath(QStringLiteral("sumiu.db"));
    dataBase.setParams({QStringLiteral("SERVER NAME=") + missing, QStringLiteral("USER NAME=demo"),
                        QStringLiteral("PASSWORD=") + QString::fromLatin1(secret)});
    // dataBase has only parameters so far, so this statement is what first tries to open the
    // missing file.
    EXPECT_FALSE(runAsModule(QStringLiteral("select 1 x from dual"), true));
    // The translation needs the same connection: the standard error box shows the fault.
    EXPECT_TRUE(messages->modalRuns().empty());
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString shown = messages->messages()[0].text;
    EXPECT_TRUE(shown.contains(missing)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QString::fromLatin1(secret))) << shown.toStdString();
    // The technical text is stored before the translation is attempted, so it can be checked
    // although the dialog never appeared.
    EXPECT_EQ(erro->mensagemTecnica(), erro->mensagemTecnica().trimmed());
    EXPECT_FALSE(erro->mensagemTecnica().contains(QString::fromLatin1(secret)));

    messages->clearRecord();
    data::Database& host = connectHost(freshCopy(QStringLiteral("de-volta.db")));
    // From here dataBase uses the host's open connection and no longer depends on the parameters
    // that name the missing file.
    dataBase.setHandle(host.handle());
    EXPECT_TRUE(runAsModule(QStringLiteral("select razao_social from korva_fis.empresa"), true));
    // A plain SQL error now gets its translation, which shows that the handler recovered along
    // with the connection.
    EXPECT_FALSE(runAsModule(QStringLiteral("select to_number('x') from dual"), true));
    EXPECT_TRUE(dialogShowed(QStringLiteral("Número inválido.")));
}

TEST_F(DatabaseFaultsTest, ALockHeldBeyondTheBusyTimeoutFailsWholeAndARetrySucceeds) {
    const QString path = freshCopy(QStringLiteral("travado.db"));
    // The timeout of 50 keeps the wait for the lock short.
    dataBase.setHandle(connectHost(path, 50).handle());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // IMMEDIATE takes the write lock at once but still lets others read. The module's update is
    // therefore refused while the query that translates its error can run.
    rawExec(other, "BEGIN IMMEDIATE; UPDATE KORVA_FIS__EMPRESA SET NOME_FANTASIA = 'outro'");

    const QString update =
        QStringLiteral("update korva_fis.empresa set nome_fantasia = substr(razao_social, 1, 5)");
    EXPECT_FALSE(runAsModule(update));
    EXPECT_TRUE(dialogShowed(
        QStringLiteral("Registro em uso por outro usuário. Tente novamente em instantes.")));
    EXPECT_TRUE(erro->mensagemTecnica().startsWith(QStringLiteral("ORA-00054")));

    // Rolling back also discards 'outro', so any non-null value found next could only come from
    // the module's failed update.
    rawExec(other, "ROLLBACK");
    sqlite3_close_v2(other);
    EXPECT_EQ(
        rawCount(path, "SELECT COUNT(*) FROM KORVA_FIS__EMPRESA WHERE NOME_FANTASIA IS NOT NULL"),
        0)
        << "nothing of the failed statement was applied";
    messages->clearRecord();
    // The same statement on the same connection now fills both rows, so the failure left no
    // transaction open behind it.
    EXPECT_TRUE(runAsModule(update));
    EXPECT_TRUE(messages->modalRuns().empty());
    EXPECT_EQ(
        rawCount(path, "SELECT COUNT(*) FROM KORVA_FIS__EMPRESA WHERE NOME_FANTASIA IS NOT NULL"),
        2);
}

// The two kinds of damage end differently. With one torn table page the file still opens and the
// translation can run, so the dialog appears; with a ruined header there is no connection at all,
// so the standard box does.
TEST_F(DatabaseFaultsTest, ADamagedFileIsReportedAndNothingIsWrittenToIt) {
    const QString damaged =
        QStringLiteral("O banco de dados está danificado. Nada foi gravado; chame o suporte.");
    {
        SCOPED_TRACE("torn page of a table");
        const QString path = freshCopy(QStringLiteral("pagina.db"));
        const long long page = rawCount(path, "PRAGMA page_size");
        const long long root =
            rawCount(path, "SELECT ROOTPAGE FROM SQLITE_MASTER WHERE NAME = 'KORVA_FIS__EMPRESA'");
        // Rejects -1 from a failed lookup, and also page 1, which holds the file header and would
        // turn this into the other case.
        ASSERT_GT(root, 1);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // SQLite numbers pages from 1: with pages of 4096 bytes, root page 5 starts at 4 *
            // 4096 = 16384. Exactly one page is overwritten, so the file keeps its length.
            file.seek((root - 1) * page);
            file.write(QByteArray(static_cast<int>(page), '\x5a'));
        }
        // Taken after the damage, once the block above has closed the file and flushed its bytes,
        // and before any connection opens it.
        const QByteArray before = fileHash(path);
        dataBase.setHandle(connectHost(path).handle());
        EXPECT_FALSE(
            runAsModule(QStringLiteral("select razao_social from korva_fis.empresa"), true));
        EXPECT_TRUE(dialogShowed(damaged));
        EXPECT_FALSE(
            runAsModule(QStringLiteral("update korva_fis.empresa set nome_fantasia = 'x'")));
        // Closing the last connection can itself write to a database file, so both owners let go
        // before the hash is compared.
        dataBase.close();
        hosts.clear();
        EXPECT_EQ(fileHash(path), before);
    }
    {
        SCOPED_TRACE("garbage header");
        messages->clearRecord();
        const QString path = freshCopy(QStringLiteral("cabecalho.db"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The SQLite header is the first 100 bytes of the file.
            file.write(QByteArray(100, '\x13'));
        }
        const QByteArray before = fileHash(path);
        // connectHost would open the file outside ui::guard and its exception would end the test,
        // so the parameters postpone the open to the guarded statement.
        dataBase.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=demo"),
                            QStringLiteral("PASSWORD=") + QString::fromLatin1(userPassword)});
        EXPECT_FALSE(runAsModule(QStringLiteral("select 1 x from dual"), true));
        ASSERT_EQ(messages->messages().size(), 1u) << "no connection for the translation";
        EXPECT_TRUE(messages->messages()[0].text.contains(QStringLiteral("damaged")))
            << messages->messages()[0].text.toStdString();
        EXPECT_EQ(fileHash(path), before);
    }
}

// Makes `path` read-only even for the superuser (immutable); false when this system cannot.
bool makeReadOnly(const QString& path, QStringList& undo) {
    // Permission bits do not stop the superuser, hence the immutable flag further down. A folder
    // keeps its execute bit, without which the files inside could not be reached.
    if (geteuid() != 0)
        return QFile::setPermissions(
            path, QFileInfo(path).isDir() ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
        return false;
    // Recorded only once the flag is really set, so TearDown clears exactly the paths changed this
    // way.
    undo << path;
    return true;
}

// In the folder case the file itself stays writable, but SQLite cannot create its journal or log
// files next to it, so a write has to fail there too.
TEST_F(DatabaseFaultsTest, AReadOnlyFileOrFolderStillReadsButRefusesWrites) {
    struct Case {
        const char* name;
        bool folder;
    };
    for (const Case& c : {Case{"file", false}, Case{"folder", true}}) {
        SCOPED_TRACE(c.name);
        messages->clearRecord();
        // Each case has its own subfolder, so locking one leaves the other alone. It must exist
        // before freshCopy, since QFile::copy creates no folders.
        QDir(dir.path()).mkpath(QString::fromLatin1(c.name));
        const QString path = freshCopy(QString::fromLatin1(c.name) + QStringLiteral("/ro.db"));
        if (!makeReadOnly(c.folder ? QFileInfo(path).absolutePath() : path, immutable))
            GTEST_SKIP() << "this system cannot make a file read-only";
        dataBase.setHandle(connectHost(path).handle());
        // The join has no condition on purpose: it only has to read tables of two schemas.
        EXPECT_TRUE(runAsModule(
            QStringLiteral("select count(*) n from korva_mat.material m, korva_fis.empresa e"),
            true))
            << "reading works";
        EXPECT_TRUE(messages->modalRuns().empty());
        EXPECT_FALSE(
            runAsModule(QStringLiteral("update korva_fis.empresa set nome_fantasia = 'x'")));
        EXPECT_TRUE(dialogShowed(
            QStringLiteral("O banco de dados está somente para leitura: não é possível gravar.")));
        dataBase.close();
        hosts.clear();
        EXPECT_EQ(rawCount(path,
                           "SELECT COUNT(*) FROM KORVA_FIS__EMPRESA WHERE NOME_FANTASIA = 'x'",
                           true),
                  0);
    }
}

TEST_F(DatabaseFaultsTest, AFullDatabaseRollsTheStatementBackAndStaysSound) {
    const QString path = freshCopy(QStringLiteral("cheio.db"));
    data::Database& host = connectHost(path);
    dataBase.setHandle(host.handle());
    ASSERT_TRUE(runAsModule(QStringLiteral(
        "insert into korva_mat.fornecedor (codigo_fornecedor, razao_social, cnpj) values "
        "(1, 'Fornecedor de teste com um nome bem comprido para ocupar', '00.000.000/0001-00')")));
    const long long pages = rawCount(path, "PRAGMA page_count");
    // The limit belongs to this connection and is not stored in the file, so it must be set on the
    // host that the module shares. A file of 200 pages could grow to 208.
    fileSession(host).executeNativeScript(
        QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 8));

    long long rows = 1;
    bool failed = false;
    // Each round copies the whole table with codes shifted by its row count, so keys never
    // collide: with 4 rows, codes 1 to 4 become 5 to 8. Sixteen rounds would give 65536 rows,
    // which bounds the loop.
    for (int doubling = 0; doubling < 16 && !failed; ++doubling) {
        failed = !runAsModule(QStringLiteral("insert into korva_mat.fornecedor (codigo_fornecedor, "
                                             "razao_social, cnpj) select codigo_fornecedor + %1, "
                                             "razao_social, cnpj from korva_mat.fornecedor")
                                  .arg(rows));
        // Counts committed rows only. If the copy of 64 rows fails, rows stays 64, and the table
        // must hold exactly that many afterwards.
        if (!failed)
            rows *= 2;
    }
    ASSERT_TRUE(failed) << "the size limit was never reached";
    EXPECT_TRUE(dialogShowed(
        QStringLiteral("Não há espaço para gravar no banco de dados. A operação foi desfeita.")));
    EXPECT_TRUE(erro->mensagemTecnica().startsWith(QStringLiteral("ORA-01653")));
    dataBase.close();
    hosts.clear();
    EXPECT_EQ(rawCount(path, "SELECT COUNT(*) FROM KORVA_MAT__FORNECEDOR"), rows)
        << "the failed statement left nothing behind";
    EXPECT_EQ(integrityCheck(path), QStringLiteral("ok"));
    // The file opens again as a suite database.
    EXPECT_NO_THROW(connectHost(path));
}

TEST_F(DatabaseFaultsTest, AMissingOrFailingServerFunctionShowsTheDialogAndASecondRunWorks) {
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"missing function", "select korva.pkg_korva.nao_existe(1) x from dual"},
        {"failing function", "select korva.pkg_korva.get_empresa(1, 2, 3) x from dual"},
    };
    // Both cases share this connection, so each successful run below also proves that the
    // preceding error left the session usable.
    dataBase.setHandle(connectHost(freshCopy(QStringLiteral("funcoes.db"))).handle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages->clearRecord();
        EXPECT_FALSE(runAsModule(QString::fromLatin1(c.sql), true));
        ASSERT_EQ(messages->modalRuns(), std::vector<QString>{QStringLiteral("F_Erro")});
        EXPECT_FALSE(erro->memo()->toPlainText().isEmpty());
        // A leading ORA- code would mean that the raw server text was shown instead of a
        // translation.
        EXPECT_FALSE(erro->memo()->toPlainText().startsWith(QStringLiteral("ORA-")))
            << erro->memo()->toPlainText().toStdString();
        EXPECT_TRUE(messages->messages().empty());
        messages->clearRecord();
        EXPECT_TRUE(
            runAsModule(QStringLiteral("select korva.pkg_korva.get_empresa x from dual"), true));
        EXPECT_TRUE(messages->modalRuns().empty());
    }
}

} // namespace
} // namespace korva::test

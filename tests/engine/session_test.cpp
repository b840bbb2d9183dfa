// Logins, roles and the secrecy of passwords.
#include "tests/engine/engine_fixture.h"

#include "suitedb/engine/password_hash.h"
#include "suitedb/engine/translator.h"

#include <QFile>
#include <sys/stat.h>

namespace korva::suitedb::test {
namespace {

// Sets up one user, one role with a password and one without, then checks how logins and SET ROLE
// treat right and wrong passwords and what ends up on disk. The inherited session_ creates the
// accounts; tests that need an ordinary user open a second session on the same path_ and catalog_.
// Refusals are expected as ServerError, so a statement that gets through is reported with
// ADD_FAILURE.
class Accounts : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The name is given in lower case on purpose: the tests log in as both korva and KORVA.
        createUser(*session_, QStringLiteral("korva"), QStringLiteral("Senha.Do.Usuario"));
        createRole(*session_, QStringLiteral("KORVA_USER"), QStringLiteral("Segredo#Papel"));
        // Has no IDENTIFIED BY, so SET ROLE must accept it without a password.
        session_->execute(QStringLiteral("CREATE ROLE LIVRE"));
    }
};

TEST_F(Accounts, LoginChecksThePasswordAgainstItsHash) {
    // The user was created as korva; the session reports the name in upper case, as Oracle does
    // for unquoted names.
    auto s = ServerSession::open(path_, QStringLiteral("KORVA"), QStringLiteral("Senha.Do.Usuario"),
                                 &catalog_);
    EXPECT_EQ(s->userName(), QStringLiteral("KORVA"));
    // One pair has the right user with the password in the wrong case, the other an unknown user
    // with a valid password. Both must give the same message, so that a refusal does not tell
    // whether the user exists.
    for (const auto& [user, password] :
         {std::pair{"KORVA", "senha.do.usuario"}, std::pair{"NINGUEM", "Senha.Do.Usuario"}}) {
        try {
            ServerSession::open(path_, QString::fromLatin1(user), QString::fromLatin1(password),
                                &catalog_);
            // Reached when the login was accepted; it records the failure and lets the next pair
            // run.
            ADD_FAILURE() << user;
        } catch (const ServerError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        }
    }
    // A path without a database is reported as ORA-12154, distinct from a refused login.
    try {
        ServerSession::open(dir_.filePath(QStringLiteral("nao_existe.db")), QStringLiteral("KORVA"),
                            QString(), &catalog_);
        ADD_FAILURE();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.code(), 12154);
    }
}

TEST_F(Accounts, SetRoleChecksThePasswordAndNeverShowsIt) {
    auto s = ServerSession::open(path_, QStringLiteral("korva"), QStringLiteral("Senha.Do.Usuario"),
                                 &catalog_);
    s->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY Segredo#Papel"));
    EXPECT_EQ(s->enabledRole(), QStringLiteral("KORVA_USER"));
    // Enabling a second role replaces the first as the one reported by enabledRole().
    s->execute(QStringLiteral("SET ROLE LIVRE"));
    EXPECT_EQ(s->enabledRole(), QStringLiteral("LIVRE"));
    // A wrong password and a missing one are refused alike.
    for (const char* sql :
         {"SET ROLE KORVA_USER IDENTIFIED BY Errada#Senha", "SET ROLE KORVA_USER"}) {
        try {
            s->execute(QString::fromLatin1(sql));
            ADD_FAILURE() << sql;
        } catch (const ServerError& e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral("ORA-01979: missing or invalid password for role 'KORVA_USER'"));
            // The exact comparison above already implies this; it states the secrecy rule by
            // itself, so it still holds if the message is reworded.
            EXPECT_FALSE(e.message().contains(QStringLiteral("Errada")));
        }
    }
    // A refused SET ROLE leaves the role enabled before it in place.
    EXPECT_EQ(s->enabledRole(), QStringLiteral("LIVRE"));
    // Only the owner manages accounts.
    try {
        s->execute(QStringLiteral("CREATE USER OUTRO IDENTIFIED BY x"));
        ADD_FAILURE();
    } catch (const ServerError& e) {
        // ORA-01031, insufficient privileges.
        EXPECT_EQ(e.code(), 1031);
    }
    // The mask is eight asterisks for a password of 13 characters, so it does not give away the
    // length.
    EXPECT_EQ(
        detail::maskSecrets(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY Segredo#Papel")),
        QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ********"));
}

TEST_F(Accounts, SetRoleTakesAConfiguredPasswordWithAnyCharacters) {
    // The module appends the configured password to the statement as it is, unquoted.
    const char* const passwords[] = {"pw-papel-2024",
                                     "2024papel",
                                     "Papel#1$x",
                                     "a:b/c*d",
                                     "it's",
                                     "dois\"aspas",
                                     "com espaço",
                                     "fim;",
                                     "--nao-e-comentario",
                                     "/*x*/y",
                                     "\"entre aspas\"x"};
    auto s = ServerSession::open(path_, QStringLiteral("korva"), QStringLiteral("Senha.Do.Usuario"),
                                 &catalog_);
    int n = 0;
    for (const char* raw : passwords) {
        const QString password = QString::fromUtf8(raw);
        // A role per password, PAPEL_1 onwards, so an earlier success cannot pass for a later one
        // in the enabledRole() check.
        const QString role = QStringLiteral("PAPEL_%1").arg(++n);
        createRole(*session_, role, password);
        const QString set = QStringLiteral("SET ROLE %1 IDENTIFIED BY ").arg(role);
        SCOPED_TRACE(raw);
        EXPECT_NO_THROW(s->execute(set + password));
        EXPECT_EQ(s->enabledRole(), role);
        // One extra character at either end must be noticed. For "fim;" these are "fim;x" and
        // "xfim;"; a parser that stopped at the semicolon would take the first of them.
        for (const QString& wrong : {set + password + u'x', set + u'x' + password}) {
            try {
                s->execute(wrong);
                ADD_FAILURE() << "a wrong password was taken";
            } catch (const ServerError& e) {
                EXPECT_EQ(e.message(),
                          QStringLiteral("ORA-01979: missing or invalid password for role '%1'")
                              .arg(role));
            }
        }
        // Masking has to find the same end of the password as SET ROLE does, or part of it would
        // stay readable.
        EXPECT_EQ(detail::maskSecrets(set + password), set + QStringLiteral("********"));
    }
}

// The engine's own tables are out of reach of SQL, whoever runs it: a login neither reads the
// password hashes nor rewrites the accounts, sequences or catalog.
TEST_F(Accounts, TheEnginesOwnTablesDoNotExistForSql) {
    auto login = ServerSession::open(path_, QStringLiteral("KORVA"),
                                     QStringLiteral("Senha.Do.Usuario"), &catalog_);
    // Reading, writing and creating are tried, with names in lower case, in quotes and joined to a
    // permitted table, so a check on one spelling or on the first table would not be enough.
    const char* statements[] = {
        "SELECT NAME, HASH FROM KORVA_ENGINE_USERS",
        "select hash from korva_engine_roles",
        "SELECT * FROM \"KORVA_ENGINE_USERS\"",
        "UPDATE KORVA_ENGINE_USERS SET HASH = 'x'",
        "DELETE FROM KORVA_ENGINE_ROLES",
        "INSERT INTO KORVA_ENGINE_SEQUENCES (NAME) VALUES ('S')",
        "SELECT COUNT(*) N FROM KORVA_MAT.ALMOXARIFADO A, KORVA_ENGINE_USERS U",
        "SELECT NAME FROM SQLITE_MASTER",
        "CREATE TABLE KORVA_ENGINE_OWN (X NUMBER)",
    };
    // The owner's session is included because its rights do not lift the ban.
    for (ServerSession* s : {login.get(), session_.get()})
        for (const char* sql : statements) {
            SCOPED_TRACE(sql);
            try {
                s->execute(QString::fromUtf8(sql));
                ADD_FAILURE() << "ran";
            } catch (const ServerError& e) {
                // ORA-00942, table or view does not exist: the answer is the same as for a name
                // that was never created, even for the CREATE TABLE.
                EXPECT_EQ(e.code(), 942) << qPrintable(e.message());
            }
        }
    // The engine itself still keeps them: the login above was checked against its hash.
    EXPECT_EQ(login->userName(), QStringLiteral("KORVA"));
}

TEST_F(Accounts, NoPasswordIsStoredInTheClear) {
    // Closes the fixture's connection before the files are read, which gives SQLite the chance to
    // move the WAL contents into the main file. session_ is null from here on.
    session_.reset();
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    // The WAL file may be gone after the close, so failing to open it is accepted; if it is there,
    // it is searched too.
    QFile wal(path_ + QStringLiteral("-wal"));
    if (wal.open(QIODevice::ReadOnly))
        content += wal.readAll();
    for (const char* secret : {"Senha.Do.Usuario", "Segredo#Papel"})
        EXPECT_FALSE(content.contains(secret)) << secret;
}

// A database made before Argon2id keeps PBKDF2 hashes: they still open the door, and the first
// successful check replaces them; a failed one leaves them as they are.
TEST_F(Accounts, FormerHashesVerifyAndAreReplacedAtTheNextSuccess) {
    // Users and roles keep their hashes in separate tables and are checked by different
    // statements, so both go through the same steps.
    const struct {
        const char* table;
        const char* name;
        const char* password;
        // Tries a password the way a client would, by a login or by SET ROLE, and throws
        // ServerError when it is refused.
        std::function<void(const QString&)> check;
    } accounts[] = {
        {"KORVA_ENGINE_USERS", "KORVA", "Senha.Do.Usuario",
         [this](const QString& password) {
             ServerSession::open(path_, QStringLiteral("korva"), password, &catalog_);
         }},
        {"KORVA_ENGINE_ROLES", "KORVA_USER", "Segredo#Papel",
         [this](const QString& password) {
             session_->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + password);
         }},
    };
    for (const auto& a : accounts) {
        SCOPED_TRACE(a.table);
        const QString table = QString::fromLatin1(a.table);
        const std::vector<data::BoundParam> name{
            {QStringLiteral("N"), rtl::Variant::fromUString(QString::fromLatin1(a.name))}};
        // Reads the row afresh at each call, so it shows what the last check wrote. It uses
        // executeNative because execute() refuses the engine's tables. Index 0 is HASH and index 1
        // is ITERATIONS.
        auto stored = [&] {
            return session_
                ->executeNative(
                    QStringLiteral("SELECT HASH, ITERATIONS FROM %1 WHERE NAME = :N").arg(table),
                    name)
                .rows.front();
        };
        EXPECT_TRUE(stored()[0].toString().startsWith(QStringLiteral("$argon2id$")));

        // Hashes the same password in the former way, then overwrites the account's row with it,
        // as an old database would hold it.
        const detail::PasswordHash old = detail::legacyHashPassword(QString::fromUtf8(a.password));
        // A copy, because stored() goes on binding N alone.
        std::vector<data::BoundParam> values = name;
        values.push_back({QStringLiteral("S"), rtl::Variant::fromUString(old.salt)});
        values.push_back({QStringLiteral("H"), rtl::Variant::fromUString(old.hash)});
        session_->executeNative(
            QStringLiteral("UPDATE %1 SET SALT = :S, HASH = :H, ITERATIONS = 20000 WHERE NAME = :N")
                .arg(table),
            values);

        // The wrong password goes first, while the former hash is still there, to show that a
        // failure does not trigger the replacement.
        EXPECT_THROW(a.check(QStringLiteral("errada")), ServerError);
        EXPECT_EQ(stored()[0].toString(), old.hash);
        EXPECT_NO_THROW(a.check(QString::fromUtf8(a.password)));
        EXPECT_TRUE(stored()[0].toString().startsWith(QStringLiteral("$argon2id$")));
        // An Argon2 hash string carries its own parameters, so the separate count is set to 0.
        EXPECT_EQ(stored()[1].toInt64(), 0);
        EXPECT_NO_THROW(a.check(QString::fromUtf8(a.password))) << "the new hash verifies";
        // The replaced hash must still refuse a wrong password, not just accept the right one.
        EXPECT_THROW(a.check(QStringLiteral("errada")), ServerError);
    }
}

// As in Oracle, double quotes delimit a role's password: blanks inside them are part of it.
TEST_F(Accounts, AQuotedRolePasswordKeepsItsBlanks) {
    // Blanks at both ends and two in the middle, so trimming or collapsing them would change the
    // password.
    createRole(*session_, QStringLiteral("PAPEL_BRANCOS"), QStringLiteral(" dois  brancos "));
    auto s = ServerSession::open(path_, QStringLiteral("korva"), QStringLiteral("Senha.Do.Usuario"),
                                 &catalog_);
    // Both attempts lack the outer blanks, one unquoted and one quoted, and must be refused.
    for (const char* wrong : {"SET ROLE PAPEL_BRANCOS IDENTIFIED BY dois  brancos",
                              "SET ROLE PAPEL_BRANCOS IDENTIFIED BY \"dois  brancos\""})
        EXPECT_THROW(s->execute(QString::fromLatin1(wrong)), ServerError) << wrong;
    // Blanks after the closing quote are outside the password and are ignored.
    EXPECT_NO_THROW(
        s->execute(QStringLiteral("SET ROLE PAPEL_BRANCOS IDENTIFIED BY \" dois  brancos \"  ")));
    EXPECT_EQ(s->enabledRole(), QStringLiteral("PAPEL_BRANCOS"));
}

// The file holds password hashes and the company's data: its owner's alone, WAL files too.
TEST_F(Accounts, DatabaseFilesAreTheOwnersAlone) {
    // session_ is still open here, which keeps the -wal and -shm files on disk; a missing one
    // fails the test at stat().
    for (const QString& file :
         {path_, path_ + QStringLiteral("-wal"), path_ + QStringLiteral("-shm")}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        // The mask drops the file type bits and keeps the permissions: 0600 is read and write for
        // the owner, nothing for group and others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file.toStdString();
    }
    // A file in the way is never taken over.
    try {
        // The path holds the fixture's database, so creation has to fail before touching it.
        createDatabase(path_);
        ADD_FAILURE();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.code(), OraError::CannotCreateFile);
        EXPECT_TRUE(e.text().endsWith(QStringLiteral("the file exists")));
    }
    // The open session still answers after the refused creation.
    EXPECT_NO_THROW(session_->execute(QStringLiteral("SELECT 1 FROM DUAL")));
}

} // namespace
} // namespace korva::suitedb::test

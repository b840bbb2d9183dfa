// Logins, roles and the secrecy of passwords.
#include "tests/engine/engine_fixture.h"

#include "suitedb/engine/translator.h"

#include <QFile>

namespace korva::suitedb::test {
namespace {

class Accounts : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createUser(*session_, QStringLiteral("korva"), QStringLiteral("Senha.Do.Usuario"));
        createRole(*session_, QStringLiteral("KORVA_USER"), QStringLiteral("Segredo#Papel"));
        session_->execute(QStringLiteral("CREATE ROLE LIVRE"));
    }
};

TEST_F(Accounts, LoginChecksThePasswordAgainstItsHash) {
    auto s = ServerSession::open(path_, QStringLiteral("KORVA"), QStringLiteral("Senha.Do.Usuario"),
                                 &catalog_);
    EXPECT_EQ(s->userName(), QStringLiteral("KORVA"));
    for (const auto& [user, password] :
         {std::pair{"KORVA", "senha.do.usuario"}, std::pair{"NINGUEM", "Senha.Do.Usuario"}}) {
        try {
            ServerSession::open(path_, QString::fromLatin1(user), QString::fromLatin1(password),
                                &catalog_);
            ADD_FAILURE() << user;
        } catch (const ServerError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        }
    }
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
    s->execute(QStringLiteral("SET ROLE LIVRE"));
    EXPECT_EQ(s->enabledRole(), QStringLiteral("LIVRE"));
    for (const char* sql :
         {"SET ROLE KORVA_USER IDENTIFIED BY Errada#Senha", "SET ROLE KORVA_USER"}) {
        try {
            s->execute(QString::fromLatin1(sql));
            ADD_FAILURE() << sql;
        } catch (const ServerError& e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral("ORA-01979: missing or invalid password for role 'KORVA_USER'"));
            EXPECT_FALSE(e.message().contains(QStringLiteral("Errada")));
        }
    }
    EXPECT_EQ(s->enabledRole(), QStringLiteral("LIVRE"));
    // Only the owner manages accounts.
    try {
        s->execute(QStringLiteral("CREATE USER OUTRO IDENTIFIED BY x"));
        ADD_FAILURE();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.code(), 1031);
    }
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
        const QString role = QStringLiteral("PAPEL_%1").arg(++n);
        createRole(*session_, role, password);
        const QString set = QStringLiteral("SET ROLE %1 IDENTIFIED BY ").arg(role);
        SCOPED_TRACE(raw);
        EXPECT_NO_THROW(s->execute(set + password));
        EXPECT_EQ(s->enabledRole(), role);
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
        EXPECT_EQ(detail::maskSecrets(set + password), set + QStringLiteral("********"));
    }
}

TEST_F(Accounts, NoPasswordIsStoredInTheClear) {
    session_.reset();
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    QFile wal(path_ + QStringLiteral("-wal"));
    if (wal.open(QIODevice::ReadOnly))
        content += wal.readAll();
    for (const char* secret : {"Senha.Do.Usuario", "Segredo#Papel"})
        EXPECT_FALSE(content.contains(secret)) << secret;
}

} // namespace
} // namespace korva::suitedb::test

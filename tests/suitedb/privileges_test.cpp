// Object privileges on the embedded engine: a login holds nothing of its own, the role what the
// suite's scripts grant it, and nobody but the owner changes who may do what.
#include "tests/suitedb/suite_fixture.h"

#include "platform/data/database_error.h"
#include "suitedb/sql/oracle_errors.h"

namespace korva::suitedb::test {
namespace {

class PrivilegesTest : public SuiteFixture {
protected:
    // The Oracle number of the error `sql` raises on `session`; 0 when it runs.
    static int refusal(ServerSession& session, const char* sql) {
        try {
            session.execute(QString::fromUtf8(sql));
        } catch (const data::DatabaseError& e) {
            return e.nativeCode();
        }
        return 0;
    }
    std::unique_ptr<ServerSession> openLogin(const char* user) {
        return ServerSession::open(path_, QString::fromLatin1(user),
                                   QString::fromLatin1(demoPassword), &catalog_);
    }
};

TEST_F(PrivilegesTest, ALoginActsOnlyThroughTheRoleItsPasswordEnables) {
    auto login = openLogin("consulta");
    const struct {
        const char* sql;
        int withoutRole, withRole;
    } cases[] = {
        {"SELECT COUNT(*) FROM KORVA_MAT.MATERIAL", OraError::TableNotFound, 0},
        {"SELECT COUNT(*) FROM KORVA_MAT.V_CONTA_CORRENTE_ESTOQUE", OraError::TableNotFound, 0},
        {"UPDATE KORVA_MAT.MATERIAL SET NOME = NOME WHERE 1 = 0", OraError::TableNotFound, 0},
        {"SELECT KORVA.VERIFICA_ACESSO('PRINT', 'F_RELATORIO_MOVIMENTACAO') FROM DUAL",
         OraError::InsufficientPrivileges, 0},
        {"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;", OraError::InsufficientPrivileges, 0},
        // The users and their rights are read through the role, never changed.
        {"SELECT COUNT(*) FROM KORVA.DIREITO_ACESSO", OraError::TableNotFound, 0},
        {"INSERT INTO KORVA.DIREITO_ACESSO (CODIGO_USUARIO, JANELA, TIPO_ACESSO) VALUES (2, "
         "'F_RELATORIO_MOVIMENTACAO', 'PRINT')",
         OraError::TableNotFound, OraError::InsufficientPrivileges},
        {"DELETE FROM KORVA.DIREITO_ACESSO", OraError::TableNotFound,
         OraError::InsufficientPrivileges},
        {"UPDATE KORVA.USUARIO SET ATIVO = 1", OraError::TableNotFound,
         OraError::InsufficientPrivileges},
        // Nor are privileges, or the suite's schemas.
        {"GRANT ALL ON KORVA.DIREITO_ACESSO TO CONSULTA", OraError::InsufficientPrivileges,
         OraError::InsufficientPrivileges},
        {"CREATE TABLE KORVA.DIREITO_EXTRA (X NUMBER)", OraError::InsufficientPrivileges,
         OraError::InsufficientPrivileges},
        {"DROP TABLE KORVA.DIREITO_ACESSO", OraError::InsufficientPrivileges,
         OraError::InsufficientPrivileges},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(*login, c.sql), c.withoutRole) << "without the role: " << c.sql;
    EXPECT_EQ(refusal(*login, "SET ROLE KORVA_USER IDENTIFIED BY errada"), OraError::RolePassword);
    login->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") +
                   QString::fromLatin1(rolePassword));
    for (const auto& c : cases)
        EXPECT_EQ(refusal(*login, c.sql), c.withRole) << "with the role: " << c.sql;
    EXPECT_EQ(scalar(*login, QStringLiteral("SELECT KORVA.VERIFICA_ACESSO('PRINT', "
                                            "'F_RELATORIO_MOVIMENTACAO') FROM DUAL")),
              0)
        << "the login's own rights (none), read through the role";
    login->execute(QStringLiteral("SET ROLE NONE"));
    EXPECT_EQ(refusal(*login, cases[0].sql), OraError::TableNotFound) << "the role is gone";
    // A table of the login's own schema needs nothing; one of no schema is the owner's.
    EXPECT_EQ(refusal(*login, "CREATE TABLE CONSULTA.RASCUNHO (X NUMBER)"), 0);
    EXPECT_EQ(refusal(*login, "INSERT INTO CONSULTA.RASCUNHO (X) VALUES (1)"), 0);
    EXPECT_EQ(refusal(*login, "CREATE TABLE RASCUNHO (X NUMBER)"),
              OraError::InsufficientPrivileges);
}

// A grant or a revoke by the owner holds at once, also for a statement the session has run.
TEST_F(PrivilegesTest, TheOwnersGrantsAndRevokesHoldAtOnce) {
    auto login = openLogin("consulta");
    const char* select = "SELECT COUNT(*) FROM KORVA_MAT.FAMILIA";
    const char* insert = "INSERT INTO KORVA_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (99, 'X')";
    EXPECT_EQ(refusal(*login, select), OraError::TableNotFound);
    owner_->execute(QStringLiteral("GRANT SELECT ON KORVA_MAT.FAMILIA TO PUBLIC"));
    EXPECT_EQ(refusal(*login, select), 0);
    EXPECT_EQ(refusal(*login, insert), OraError::InsufficientPrivileges)
        << "a table the session may read, it knows exists";
    owner_->execute(QStringLiteral("REVOKE SELECT ON KORVA_MAT.FAMILIA FROM PUBLIC"));
    EXPECT_EQ(refusal(*login, select), OraError::TableNotFound);
    owner_->execute(QStringLiteral("GRANT INSERT, SELECT ON KORVA_MAT.FAMILIA TO CONSULTA"));
    EXPECT_EQ(refusal(*login, insert), 0);
    EXPECT_EQ(refusal(*owner_, "GRANT FLY ON KORVA_MAT.FAMILIA TO CONSULTA"),
              OraError::InvalidPrivilege);
}

} // namespace
} // namespace korva::suitedb::test

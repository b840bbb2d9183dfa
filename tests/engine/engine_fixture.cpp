// The engine tests' fixture.
#include "tests/engine/engine_fixture.h"

namespace korva::suitedb::test {

using rtl::Variant;

// The order matters: the file must exist and the catalog be filled before the session opens on
// both. GoogleTest builds a new fixture object for each test, so rows, registrations and nlsCalls_
// never carry over.
void EngineTest::SetUp() {
    // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body, so
    // session_ is not used while still null.
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("suite.db"));
    createDatabase(path_);
    catalog_.addFunction(QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"), 0,
                         [](ServerSession& s, std::span<const Variant>) {
                             const auto c = s.currentCompany();
                             return c ? Variant::fromInteger(*c) : Variant::null();
                         });
    catalog_.addProcedure(
        QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"),
        [](ServerSession& s, std::span<const Variant> args) {
            // Registered without an argument count, unlike the functions, so the body checks it
            // before reading args[0].
            if (args.size() != 1)
                throw ServerError(6550, QStringLiteral("PLS-00306: wrong number of arguments"));
            const auto c = s.toNumber(args[0]);
            // NULL skips this check and clears the company below; -1 raises 20010 before the
            // session is touched, so the previous company stays.
            if (c && *c < 0)
                throw ServerError(20010, QStringLiteral("Empresa inexistente"));
            s.setCurrentCompany(c ? std::optional<int>(static_cast<int>(*c)) : std::nullopt);
        });
    catalog_.addProcedure(QStringLiteral("KORVA.SET_NLS_PARAMETERS"),
                          [this](ServerSession& s, std::span<const Variant>) {
                              // Capturing this is sound because catalog_ is a member and its
                              // lambdas die with the fixture.
                              ++nlsCalls_;
                              NlsSettings nls;
                              nls.decimalSeparator = u',';
                              nls.groupSeparator = u'.';
                              nls.dateFormat = QStringLiteral("DD/MM/YYYY");
                              nls.dateLanguage = QStringLiteral("BRAZILIAN PORTUGUESE");
                              nls.currency = QStringLiteral("R$");
                              s.setNls(nls);
                          });
    catalog_.addFunction(QStringLiteral("KORVA.PKG_ERRO.MENSAGEM_ERRO"), 1,
                         [](ServerSession&, std::span<const Variant> a) {
                             return Variant::fromUString(QStringLiteral("Traduzido: ") +
                                                         a[0].toString());
                         });
    // The body only throws, so without the explicit return type the lambda would be deduced as
    // returning void.
    catalog_.addFunction(QStringLiteral("KORVA_MAT.FALHA"), 0,
                         [](ServerSession&, std::span<const Variant>) -> Variant {
                             throw ServerError(20001, QStringLiteral("Falha proposital"));
                         });
    // A server object that queries the session it runs in, from inside the calling statement.
    catalog_.addFunction(
        QStringLiteral("KORVA_MAT.CONTA_LISTA"), 1,
        [](ServerSession& s, std::span<const Variant> a) {
            // CLAUSULA_IN is created further down; the name is resolved only when a test calls the
            // function.
            const auto rs =
                s.execute(QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = :C"),
                          {{QStringLiteral("C"), a[0]}});
            // COUNT(*) without GROUP BY gives one row even over an empty table, so front() has
            // something to read.
            return rs.rows.front().front();
        });
    // The session keeps a pointer to catalog_. Members are destroyed in reverse order, so it
    // closes before the catalog and the folder go.
    session_ = ServerSession::openAsOwner(path_, &catalog_);
    // The INSERTs name no columns, so their values follow the declared order; row 2 alone has
    // ATIVO 0.
    session_->executeScript(QStringLiteral(R"(
        CREATE GLOBAL TEMPORARY TABLE KORVA.CLAUSULA_IN (
          CHAVE NUMBER NOT NULL, NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000)
        ) ON COMMIT PRESERVE ROWS;
        CREATE TABLE KORVA_MAT.ALMOXARIFADO (
          CODIGO_ALMOXARIFADO NUMBER(4) NOT NULL, NOME VARCHAR2(60), ATIVO NUMBER(1) DEFAULT 1,
          CONSTRAINT PK_ALMOX PRIMARY KEY (CODIGO_ALMOXARIFADO));
        INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (1, 'Central', 1);
        INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (2, 'Obra Norte', 0);
        INSERT INTO KORVA_MAT.ALMOXARIFADO VALUES (3, 'Centro de Distribuição', 1);
    )"));
}

Variant EngineTest::scalar(const QString& sql, const std::vector<data::BoundParam>& params) {
    const auto rs = session_->execute(sql, params);
    // A caller cannot tell a missing row from a NULL in the first column.
    if (rs.rows.empty())
        return Variant::null();
    return rs.rows.front().front();
}

QString EngineTest::errorOf(const QString& sql, const std::vector<data::BoundParam>& params) {
    try {
        session_->execute(sql, params);
    } catch (const ServerError& e) {
        return e.message();
    }
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty message. Exceptions
    // other than ServerError pass through to GoogleTest.
    ADD_FAILURE() << "no error from: " << sql.toStdString();
    return {};
}

} // namespace korva::suitedb::test

// Server objects of the session: NLS set-up, current company, access rights, error texts.
#include "suitedb/objects/session_objects.h"

#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/error_messages.h"

#include <cmath>

namespace korva::suitedb {

using rtl::Variant;

namespace {

// Puts the session's procedures and functions into a catalog, from which they are called with the
// calling session and its arguments. The current company and the NLS settings are kept in the
// session itself: one routine stores the company after checking it against the company table, and
// another reads it back. The access check and the company check query the suite's tables in
// SQLite's own dialect, and the error text routine needs nothing from the session.
constexpr int unknownCompanyError = 20010;
constexpr int wrongArgumentsError = 6550;

void setCompany(ServerSession& session, std::span<const Variant> args) {
    if (args.size() != 1)
        throw ServerError(wrongArgumentsError,
                          QStringLiteral("PLS-00306: wrong number or types of arguments in call "
                                         "to 'SET_EMPRESA'"));
    // An argument that gives no number, or zero, clears the company without a lookup, and
    // GET_EMPRESA then returns null.
    const std::optional<double> code = session.toNumber(args[0]);
    if (!code || *code == 0.0) {
        session.setCurrentCompany(std::nullopt);
        return;
    }
    // The code is rounded to the nearest whole number, so 12.6 looks up company 13.
    const int company = static_cast<int>(std::llround(*code));
    const data::ResultSet found = session.executeNative(
        QStringLiteral("SELECT 1 FROM KORVA_FIS__EMPRESA WHERE CODIGO_EMPRESA = :e"),
        {{QStringLiteral("e"), Variant::fromInteger(company)}});
    // The check comes before the session is changed: an unknown code throws and the previous
    // company stays current.
    if (found.rows.empty())
        throw ServerError(unknownCompanyError,
                          QStringLiteral("Empresa inexistente: %1").arg(company));
    session.setCurrentCompany(company);
}

// 1 when the session's user was granted the kind of access on the window, else 0.
Variant verifyAccess(ServerSession& session, std::span<const Variant> args) {
    // args[0] is the kind of access and args[1] the window, both read without a size check, so the
    // registered count of 2 has to stay in step.
    if (args[0].isBlank() || args[1].isBlank())
        return Variant::fromInteger(0);
    // The stored window and kind must be upper case to match, because just the parameters are
    // folded: "print" is compared as "PRINT". A user whose ATIVO is not 1 gets 0 whatever was
    // granted.
    const data::ResultSet granted = session.executeNative(
        QStringLiteral("SELECT 1 FROM KORVA__DIREITO_ACESSO D JOIN KORVA__USUARIO U"
                       " ON U.CODIGO_USUARIO = D.CODIGO_USUARIO"
                       " WHERE UPPER(U.LOGIN) = :usuario AND U.ATIVO = 1"
                       " AND D.JANELA = UPPER(:janela) AND D.TIPO_ACESSO = UPPER(:tipo)"),
        {{QStringLiteral("usuario"), Variant::fromUString(session.userName().toUpper())},
         {QStringLiteral("janela"), Variant::fromUString(args[1].toString().trimmed())},
         {QStringLiteral("tipo"), Variant::fromUString(args[0].toString().trimmed())}});
    return Variant::fromInteger(granted.rows.empty() ? 0 : 1);
}

} // namespace

void registerSessionObjects(ServerCatalog& catalog) {
    catalog.addProcedure(QStringLiteral("KORVA.SET_NLS_PARAMETERS"),
                         [](ServerSession& session, std::span<const Variant>) {
                             // A fresh settings object replaces the session's whole NLS state, so
                             // earlier changes to it are lost.
                             NlsSettings nls;
                             nls.decimalSeparator = u',';
                             nls.groupSeparator = u'.';
                             nls.dateFormat = QStringLiteral("DD/MM/YYYY");
                             nls.dateLanguage = QStringLiteral("BRAZILIAN PORTUGUESE");
                             nls.currency = QStringLiteral("R$");
                             session.setNls(nls);
                         });
    catalog.addProcedure(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"), setCompany);
    catalog.addFunction(QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"), 0,
                        [](ServerSession& session, std::span<const Variant>) {
                            const std::optional<int> company = session.currentCompany();
                            return company ? Variant::fromInteger(*company) : Variant::null();
                        });
    catalog.addFunction(QStringLiteral("KORVA.VERIFICA_ACESSO"), 2, verifyAccess);
    catalog.addFunction(QStringLiteral("KORVA.PKG_ERRO.MENSAGEM_ERRO"), 1,
                        [](ServerSession&, std::span<const Variant> args) {
                            // Blank input and a message with no readable form both give null, not
                            // an empty text.
                            if (args[0].isBlank())
                                return Variant::null();
                            const QString text = readableErrorMessage(args[0].toString());
                            return text.isEmpty() ? Variant::null() : Variant::fromUString(text);
                        });
}

} // namespace korva::suitedb

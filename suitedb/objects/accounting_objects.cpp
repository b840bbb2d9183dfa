// The online accounting of stock movements and its inconsistency package.
#include "suitedb/objects/accounting_objects.h"

#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/connection_state.h"
#include "suitedb/objects/ledger_rules.h"

#include <cmath>

namespace korva::suitedb {

using rtl::Variant;

namespace {

// Looks for stock movements of one company, over a range of days, that lack an account, and keeps
// what it finds in the session's package state. CONTABILIZA_ESTOQUE refills the pending list and
// throws when it ends up non-empty, GRAVA_INCONSISTENCIA inserts the list into a table, and
// ZERA_INCONSISTENCIA empties it. The list outlives the failed call, so a caller can catch the
// error and still record the rows. The check itself writes nothing to the database.
constexpr int accountingFailedError = 20900;
constexpr int wrongArgumentsError = 6550;

// Every movement the accounting cannot post, with the reason; a movement that fails both checks
// is listed once per reason.
const QString unpostableMovements = QStringLiteral(
    "SELECT C.CODIGO_EMPRESA, C.DATA_SALDO, C.SEQUENCIAL_MATERIAL, C.ESPECIE, C.DOCUMENTO,"
    "       'Família ' || F.CODIGO_FAMILIA || ' - ' || F.NOME ||"
    "       ' sem conta contábil de estoque (material ' || C.CODIGO_MATERIAL || ')'"
    "  FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE C"
    "  JOIN KORVA_MAT__MATERIAL M ON M.CODIGO_MATERIAL = C.CODIGO_MATERIAL"
    "  JOIN KORVA_MAT__FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA"
    " WHERE C.CODIGO_EMPRESA = :e AND C.DATA_SALDO >= :d1 AND C.DATA_SALDO < :d2"
    "   AND F.CONTA_ESTOQUE IS NULL"
    " UNION ALL "
    "SELECT C.CODIGO_EMPRESA, C.DATA_SALDO, C.SEQUENCIAL_MATERIAL, C.ESPECIE, C.DOCUMENTO,"
    "       'Saída sem objeto de custo nem tipo de movimentação: sem conta de contrapartida'"
    "  FROM KORVA_MAT__CONTA_CORRENTE_ESTOQUE C"
    " WHERE C.CODIGO_EMPRESA = :e AND C.DATA_SALDO >= :d1 AND C.DATA_SALDO < :d2"
    "   AND C.OPERACAO = 'S' AND C.ESPECIE NOT IN ('TRA', 'TRM')"
    "   AND C.CODIGO_OBJETO_CUSTO IS NULL AND C.CODIGO_TIPO_MOVIMENTACAO IS NULL"
    " ORDER BY 2, 3");

// (company, first day, last day): posts the period or fails with the CTB_ONLINE error, leaving
// the unpostable movements pending in the session.
void postStockMovements(ServerSession& session, std::span<const Variant> args) {
    // The count is checked here because registration passes no arity for procedures, and the code
    // below indexes args[0] to args[2].
    if (args.size() != 3)
        throw ServerError(wrongArgumentsError,
                          QStringLiteral("PLS-00306: wrong number or types of arguments in call "
                                         "to 'CONTABILIZA_ESTOQUE'"));
    const std::optional<double> company = session.toNumber(args[0]);
    const std::optional<rtl::DateTime> first = session.toDate(args[1]);
    const std::optional<rtl::DateTime> last = session.toDate(args[2]);
    PackageState& state = packageState(session);
    // Emptied before the null test, so a call with a null argument returns without error and
    // leaves no entries of an earlier call behind.
    state.pendingInconsistencies.clear();
    if (!company || !first || !last)
        return;
    // Both halves of the UNION ALL share these three binds. Dates compare as text, from the first
    // day's 00:00:00 up to but excluding the last day's 24:00:00: for 1 to 31 January 2024, a
    // movement at 2024-01-31 23:59:59 is in and one at 2024-02-01 00:00:00 is out.
    const data::ResultSet found = session.executeNative(
        unpostableMovements,
        {{QStringLiteral("e"), Variant::fromInt64(std::llround(*company))},
         {QStringLiteral("d1"), Variant::fromUString(storageDay(first->date()))},
         {QStringLiteral("d2"), Variant::fromUString(storageDayEnd(last->date()))}});
    for (const auto& row : found.rows) {
        PendingInconsistency item;
        // Columns are read by position, so both SELECT lists must keep this order.
        item.codigoEmpresa = static_cast<int>(row[0].toInt64());
        item.data =
            row[1].type() == rtl::VarType::Date ? row[1].toDateTime() : *session.toDate(row[1]);
        item.chave = row[2].toInt64();
        item.especie = row[3].toString();
        item.documento = row[4].toString();
        item.descricaoErro = row[5].toString();
        state.pendingInconsistencies.push_back(item);
    }
    // Thrown only after the whole list is stored, since recordInconsistencies() reads it later.
    // The number counts reasons, not movements: one movement that fails both checks counts as 2.
    if (!state.pendingInconsistencies.empty())
        throw ServerError(accountingFailedError,
                          QStringLiteral("CTB_ONLINE: %1 inconsistência(s) na contabilização "
                                         "online do estoque")
                              .arg(state.pendingInconsistencies.size()));
}

// Inserts one row per pending entry and leaves the list as it was, so a second call without a
// clear in between inserts the same rows again. An empty list inserts nothing.
void recordInconsistencies(ServerSession& session, std::span<const Variant>) {
    for (const PendingInconsistency& item : packageState(session).pendingInconsistencies) {
        session.execute(
            QStringLiteral("INSERT INTO KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, "
                           "DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (:empresa, "
                           ":data, :chave, :especie, :documento, :descricao)"),
            {{QStringLiteral("empresa"), Variant::fromInteger(item.codigoEmpresa)},
             {QStringLiteral("data"), Variant::fromDate(item.data)},
             {QStringLiteral("chave"), Variant::fromInt64(item.chave)},
             {QStringLiteral("especie"), Variant::fromUString(item.especie)},
             {QStringLiteral("documento"), Variant::fromUString(item.documento)},
             {QStringLiteral("descricao"), Variant::fromUString(item.descricaoErro)}});
    }
}

} // namespace

void registerAccountingObjects(ServerCatalog& catalog) {
    catalog.addProcedure(QStringLiteral("KORVA_FIS.CONTABILIZA_ESTOQUE"), postStockMovements);
    catalog.addProcedure(
        QStringLiteral("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"),
        recordInconsistencies);
    // Forgets the pending entries in memory; rows already inserted into the table stay.
    catalog.addProcedure(
        QStringLiteral("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"),
        [](ServerSession& session, std::span<const Variant>) {
            packageState(session).pendingInconsistencies.clear();
        });
}

} // namespace korva::suitedb

// Server functions over the stock ledger: balances, average costs and the upkeep of both.
#pragma once

namespace korva::suitedb {

class ServerCatalog;

/// Registers KORVA_MAT.SALDO_ANTERIOR, ESTOQUE_ATUAL_ALMOXARIFADO, CUSTO_MEDIO,
/// CUSTO_MEDIO_ANTERIOR and ATUALIZA_SALDOS (the ledger triggers' upkeep function).
void registerLedgerObjects(ServerCatalog& catalog);

} // namespace korva::suitedb

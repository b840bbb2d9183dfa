// The online accounting of stock movements and its inconsistency package.
#pragma once

namespace korva::suitedb {

class ServerCatalog;

/// Registers KORVA_FIS.CONTABILIZA_ESTOQUE and KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL
/// (GRAVA_INCONSISTENCIA, ZERA_INCONSISTENCIA).
void registerAccountingObjects(ServerCatalog& catalog);

} // namespace korva::suitedb

// Server objects of the session: NLS set-up, current company, access rights, error texts.
#pragma once

namespace korva::suitedb {

class ServerCatalog;

/// Registers KORVA.SET_NLS_PARAMETERS, KORVA.PKG_KORVA.SET_EMPRESA / GET_EMPRESA,
/// KORVA.VERIFICA_ACESSO and KORVA.PKG_ERRO.MENSAGEM_ERRO.
void registerSessionObjects(ServerCatalog& catalog);

} // namespace korva::suitedb

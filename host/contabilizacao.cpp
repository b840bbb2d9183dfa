// The stock accounting run.
#include "host/contabilizacao.h"

#include "platform/data/query.h"
#include "session/routines.h"

namespace korva {

// Runs the server's stock accounting procedure in an anonymous PL/SQL block and catches nothing,
// so a server error passes straight to the caller.
void ContabilizaEstoque(int empresa, const rtl::DateTime& dataInicial,
                        const rtl::DateTime& dataFinal) {
    data::Query query;
    query.setDatabaseName(QString::fromLatin1(databaseAlias));
    query.setSql({QStringLiteral("BEGIN"),
                  QStringLiteral("  KORVA_FIS.CONTABILIZA_ESTOQUE(:empresa, :data_inicial, "
                                 ":data_final);"),
                  QStringLiteral("END;")});
    // Parameter names must match the block's placeholders; binding the dates as values keeps date
    // formats out of the call.
    query.paramByName(QStringLiteral("empresa")).setAsInteger(empresa);
    query.paramByName(QStringLiteral("data_inicial")).setAsDateTime(dataInicial);
    query.paramByName(QStringLiteral("data_final")).setAsDateTime(dataFinal);
    query.execSql();
}

} // namespace korva

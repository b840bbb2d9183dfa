// The stock accounting run that a host can start through the module.
#pragma once

#include "platform/rtl/datetime.h"

namespace korva {

/// Posts the stock movements of `empresa` from `dataInicial` to `dataFinal` (whole days) to the
/// online accounting on Data_Base. The server's failure propagates: an accounting failure
/// carries "CTB_ONLINE" and leaves the inconsistencies pending in the server session.
void ContabilizaEstoque(int empresa, const rtl::DateTime& dataInicial,
                        const rtl::DateTime& dataFinal);

} // namespace korva

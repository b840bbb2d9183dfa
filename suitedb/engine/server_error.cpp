// Server errors.
#include "suitedb/engine/server_error.h"

namespace korva::suitedb {

// Pads the code to five digits, so 942 gives "ORA-00942: ", and keeps the bare text separately.
ServerError::ServerError(int code, const QString& text)
    : data::DatabaseError(QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text),
                          code),
      text_(text) {}

} // namespace korva::suitedb

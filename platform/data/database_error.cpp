// The data layer's error type.
#include "platform/data/database_error.h"

namespace korva::data {

DatabaseError::DatabaseError(const QString& message, int nativeCode)
    : rtl::Error(message), nativeCode_(nativeCode) {}

} // namespace korva::data

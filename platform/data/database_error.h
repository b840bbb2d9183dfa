// The error type every database failure reaches the module as.
#pragma once

#include "platform/rtl/errors.h"

namespace korva::data {

/// A failure reported by the data layer or by the engine under it. message() is what the user
/// may see (for a server error, the server's text, for example "ORA-00942: table or view does not
/// exist"); nativeCode() is the engine's error number, 0 when the data layer itself refused.
class DatabaseError : public rtl::Error {
public:
    explicit DatabaseError(const QString& message, int nativeCode = 0);
    int nativeCode() const noexcept { return nativeCode_; }

private:
    int nativeCode_;
};

} // namespace korva::data

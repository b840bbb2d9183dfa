// Exception types shared by every layer.
#include "platform/rtl/errors.h"

namespace korva::rtl {

Error::Error(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

SilentAbort::SilentAbort() : Error(QStringLiteral("Operation aborted")) {}

void abortSilently() {
    throw SilentAbort();
}

} // namespace korva::rtl

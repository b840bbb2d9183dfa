// The error the report engine raises for a bad layout, an unknown name or a failed output.
#pragma once

#include "platform/rtl/errors.h"

namespace korva::report {

/// A fault of a layout, of a name a handler asked for, or of writing an output file.
class ReportError : public rtl::Error {
public:
    using rtl::Error::Error;
};

} // namespace korva::report

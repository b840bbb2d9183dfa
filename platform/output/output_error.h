// The error raised when an output file cannot be written.
#pragma once

#include "platform/rtl/errors.h"

namespace korva::output {

/// An output file could not be made, written or put in place; the message names the file.
class OutputError : public rtl::Error {
public:
    using rtl::Error::Error;
};

} // namespace korva::output

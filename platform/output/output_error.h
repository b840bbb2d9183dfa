// The error raised when an output file cannot be written.
#pragma once

#include "platform/rtl/errors.h"

namespace korva::output {

/// An output file could not be made, written or put in place; the message names the file.
class OutputError : public rtl::Error {
public:
    using rtl::Error::Error;
};

/// "Cannot write FILE: REASON" in the platform's text language (rtl::textLanguage): the one
/// wording of every output failure, so the user reads it in the language of the run.
OutputError cannotWrite(const QString& file, const QString& reason);

/// The system's text for an errno value ("No space left on device"), in the locale's language.
QString systemReason(int error);

} // namespace korva::output

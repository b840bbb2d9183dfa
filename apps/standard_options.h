// --version as every program of the suite answers it: its name and the suite's version on
// standard output, status 0 (what help2man and packaging tools expect).
#pragma once

#include "korva_version.h"

#include <QStringList>
#include <cstdio>

namespace korva::apps {

/// True, after printing the version, when `arguments` ask for it.
inline bool answerVersion(const QStringList& arguments, const char* program) {
    if (!arguments.contains(QStringLiteral("--version")))
        return false;
    std::printf("%s (Korva) %s\n", program, KORVA_VERSION);
    return true;
}

} // namespace korva::apps

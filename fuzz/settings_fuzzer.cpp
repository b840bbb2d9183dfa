// libFuzzer target: the module's settings file reader.
// Invariants: it never throws; keys come back lower-cased and trimmed, values on one line.
#include "session/module_settings.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto values = korva::readIniSection(content, QStringLiteral("connection"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() != it.key().toLower() || it.key() != it.key().trimmed())
            std::abort();
        if (it.value().contains(u'\n'))
            std::abort();
    }
    return 0;
}

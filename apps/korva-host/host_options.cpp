// Parsing korva-host's command line.
#include "apps/korva-host/host_options.h"

namespace korva::host {

// Usage text for main, which prints it on stdout for --help and after the error message on stderr.
// The defaults quoted here repeat the initial values of HostOptions by hand, so a change to one
// needs the same change to the other.
QString hostUsage() {
    return QStringLiteral(
        "usage: korva-host [--database FILE] [--user NAME] [--language N] [--company N]\n"
        "                  [--module LIBRARY] [--accounting-check] [--autoclose]\n"
        "  --database   suite database file (default var/demo.db)\n"
        "  --user       login (default demo); the password comes from KORVA_HOST_PASSWORD,\n"
        "               else KORVA_DEMO_PASSWORD\n"
        "  --language   1 Portuguese, 2 Spanish, 3 English (default 1)\n"
        "  --company    company code of the session (default 1)\n"
        "  --module     the module library (default: the one built with this program)\n"
        "  --accounting-check\n"
        "               post the company's stock movements to the online accounting at start;\n"
        "               inconsistencies are listed by the module\n"
        "  --autoclose  open the report modal and modeless, close everything and exit\n");
}

// Walks the arguments by index because an option may consume the one after it. An option given
// twice keeps its last value, and the first mistake ends the parse with `error` set.
std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString& error) {
    HostOptions options;
    error.clear();
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Moves `i` onto the value it returns, so the loop's own ++i then lands on the next
        // option. Whatever follows is taken as the value, even when it starts with "--".
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(arg);
                return std::nullopt;
            }
            return arguments[++i];
        };
        // On bad text toInt leaves 0 in `target`; the callers then drop the whole options object,
        // so that 0 never gets out.
        auto number = [&](int& target) {
            const auto text = value();
            if (!text)
                return false;
            bool ok = false;
            target = text->toInt(&ok);
            if (!ok)
                error = QStringLiteral("%1 needs a number, not '%2'").arg(arg, *text);
            return ok;
        };
        // Leaves `error` empty, which is how the caller tells a request for help from a bad
        // command line.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return std::nullopt;
        if (arg == QLatin1String("--autoclose")) {
            options.autoClose = true;
        } else if (arg == QLatin1String("--accounting-check")) {
            options.accountingCheck = true;
        } else if (arg == QLatin1String("--database") || arg == QLatin1String("--user") ||
                   arg == QLatin1String("--module")) {
            const auto text = value();
            if (!text)
                return std::nullopt;
            (arg == QLatin1String("--database") ? options.database
             : arg == QLatin1String("--user")   ? options.user
                                                : options.modulePath) = *text;
        } else if (arg == QLatin1String("--language")) {
            if (!number(options.language))
                return std::nullopt;
        } else if (arg == QLatin1String("--company")) {
            if (!number(options.company))
                return std::nullopt;
        } else {
            error = QStringLiteral("unknown option '%1'").arg(arg);
            return std::nullopt;
        }
    }
    return options;
}

} // namespace korva::host

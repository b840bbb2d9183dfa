// The host program's command line.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korva::host {

/// What korva-host was asked to do. The password is never an option: it comes from the
/// environment (KORVA_HOST_PASSWORD, else KORVA_DEMO_PASSWORD).
struct HostOptions {
    QString database = QStringLiteral("var/demo.db");
    QString user = QStringLiteral("demo");
    int language = 1;
    int company = 1;
    QString modulePath;
    bool autoClose = false;
    bool accountingCheck = false;
};

/// Parses the arguments (without the program name). Nothing, with `error` set, for a bad
/// command line; `error` empty and nothing for --help.
std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString& error);

/// The usage text.
QString hostUsage();

} // namespace korva::host

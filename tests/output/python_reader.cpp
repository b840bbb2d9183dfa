// Running the Python reader of written files.
#include "python_reader.h"

#include <QProcess>
#include <QStandardPaths>

namespace korva::output::test {

// Runs a Python script as a child process and hands back its standard output parsed as JSON, with
// the script's standard error or the parser's message as the error text.
bool havePython() {
    return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty();
}

QJsonDocument readBack(const QString& mode, const QString& path, QString* error) {
    QProcess process;
    process.start(QStringLiteral("python3"), {QStringLiteral(KORVA_READBACK_SCRIPT), mode, path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    QJsonParseError parse{};
    QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput(), &parse);
    // Output that is not JSON gives a null document, and the error text tells why.
    if (parse.error != QJsonParseError::NoError)
        *error = parse.errorString();
    return document;
}

} // namespace korva::output::test

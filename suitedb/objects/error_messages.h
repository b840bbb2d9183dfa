// Readable Portuguese texts for the server's raw error messages (korva.pkg_erro.mensagem_erro).
#pragma once

#include <QString>
#include <span>

namespace korva::suitedb {

/// Turns a raw server error message into the text shown to a user. The first "ORA-nnnnn:" line
/// decides: a known code gives its sentence, any other code keeps that line's text without the
/// code; error-stack lines (ORA-06512) are dropped. A message without a code comes back trimmed.
QString readableErrorMessage(const QString& rawMessage);

/// An error code that has a sentence of its own.
struct KnownErrorText {
    int code;
    const char* text; // UTF-8
};

/// The codes readableErrorMessage() gives a sentence for, so that a server engine that
/// translates in its own language keeps the same table.
std::span<const KnownErrorText> knownErrorTexts();

} // namespace korva::suitedb

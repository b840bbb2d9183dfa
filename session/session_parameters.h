// The host's session parameters: reading and consuming them, and looking values up by name.
#pragma once

#include <QString>
#include <QStringList>

namespace korva {

/// The marker that begins the names of the session-parameter rows meant for the module.
inline constexpr const char* sessionParameterMarker = "*BDE*";

/// Reads the rows of korva.korva_session whose names begin with the marker, in n_value order,
/// through Data_Base, and deletes them. Every row gives a line "name=value": the name with every
/// occurrence of the marker removed (case-sensitive), the value as text (empty when null). The
/// result is the lines, each followed by CR LF. A failed select deletes nothing; a failed delete
/// leaves the rows; both propagate the server's error.
QString LeParametrosSessao();

/// The lines of a parameter text (CR LF or LF separated; no empty last line).
QStringList parameterLines(const QString& text);

/// LANGUAGE from a parameter list as an integer; 1 when absent or not an integer.
int languageParameter(const QStringList& params);
/// DEFAULT COMPANY from a parameter list, converted with the module's regional settings; 1 when
/// absent or not a number.
double defaultCompanyParameter(const QStringList& params);

} // namespace korva

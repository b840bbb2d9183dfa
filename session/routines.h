// The small database routines that the module's windows share.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

namespace korva {

/// The name under which the data module's database is registered; every query names it.
inline constexpr const char* databaseAlias = "Data_Base";

// Each routine that touches the server runs one statement on a transient query on Data_Base,
// released before it returns, also on failure. Server errors propagate unless stated otherwise.

/// Whether the current user holds the kind of access `tipo` on the window `janela`, by the
/// suite database's rights function KORVA.VERIFICA_ACESSO. Denies (false) when the right is not
/// granted and when the check itself fails; never throws.
bool VerificaAcesso(const QString& tipo, const QString& janela);

/// "<Todas>" for a code of 0 or less (no statement); otherwise the company's registered name
/// with the letters a to z raised (accented letters unchanged); empty for an unknown company.
QString NomeEmpresa(double codigoEmpresa);

/// The logo of the session's current company: a bitmap, optionally behind an 8-byte graphic
/// header (count 1, type 256, length = content length - 8, little-endian), which is skipped.
/// Nothing when there is no row, no logo, content that is not a bitmap, or any failure; never
/// shows a message and never throws.
std::optional<QImage> LogotipoEmpresa();

/// The value of `coluna` in the first row of `tabela` whose `colunaChave` equals the key (bound
/// as text); Null when there is no row. `condicao`, when not empty, is added as "AND (...)".
/// Table, column and condition are written by the calling window, never typed by the user.
rtl::Variant BuscaCampo(const QString& tabela, const QString& coluna, const QString& colunaChave,
                        const QString& condicao, const rtl::Variant& chave);

/// The session's current company as an Integer variant (0 when the server has none).
rtl::Variant EmpresaAtual();

/// The server's clock (SYSDATE), to the second, in the server's time zone.
rtl::DateTime DataServidor();

/// Empties the IN-list `chave` of KORVA.CLAUSULA_IN.
void LimpaClausulaIn(std::int32_t chave);

/// Adds `valor` to the IN-list `chave`: numbers (SmallInt, Integer, Single, Double, Currency,
/// Byte) go to NUMERO, dates to DATA, texts (String, UString) to CARACTER, always bound as text
/// with the module's regional settings. Any other kind throws rtl::Error "Tipo de dado inválido!"
/// before anything is sent.
void GravaClausulaIn(std::int32_t chave, const rtl::Variant& valor);

/// The bitmap inside a logo column's content, without the optional 8-byte graphic header.
QByteArray logoBitmapBytes(const QByteArray& content);

} // namespace korva

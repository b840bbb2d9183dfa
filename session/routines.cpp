// The shared database routines.
#include "session/routines.h"

#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/text.h"

#include <QtEndian>

namespace korva {

using rtl::Variant;
using rtl::VarType;

namespace {

// A transient query on Data_Base with the given statement.
struct TransientQuery {
    data::Query query;
    explicit TransientQuery(const QStringList& lines) {
        // The query is a member, so leaving the routine's scope by return or by exception destroys
        // it without an explicit close.
        query.setDatabaseName(QString::fromLatin1(databaseAlias));
        query.setSql(lines);
    }
};

} // namespace

bool VerificaAcesso(const QString& tipo, const QString& janela) {
    try {
        TransientQuery q(
            {QStringLiteral("SELECT KORVA.VERIFICA_ACESSO(:tipo, :janela) ACESSO FROM DUAL")});
        q.query.paramByName(QStringLiteral("tipo")).setAsString(tipo);
        q.query.paramByName(QStringLiteral("janela")).setAsString(janela);
        q.query.open();
        // Access needs a row, a value that is not null and exactly 1: a result of 0, 2 or NULL
        // denies.
        return q.query.recordCount() > 0 && !q.query.field(0).isNull() &&
               q.query.field(0).asFloat() == 1.0;
    } catch (const std::exception& error) {
        // Denying is the safe answer; the reason goes to the log, never to the user.
        qWarning("Access check for %s on %s failed: %s", qPrintable(tipo), qPrintable(janela),
                 error.what());
        return false;
    }
}

QString NomeEmpresa(double codigoEmpresa) {
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    TransientQuery q({QStringLiteral(
        "select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q.query.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    // There is no recordCount() check as in BuscaCampo: for an unknown code the routine relies on
    // the field of an empty result reading as empty text.
    q.query.open();
    return rtl::upperCase(q.query.fieldByName(QStringLiteral("NOME")).asString());
}

// The header is recognised by its content, not assumed. For 1008 bytes it must read 01 00, 00 01,
// E8 03 00 00, that is 1, 256 and 1000; the last 1000 bytes are then returned. Otherwise the
// content comes back whole.
QByteArray logoBitmapBytes(const QByteArray& content) {
    constexpr qsizetype headerSize = 8;
    // Shorter content would make the reads below run past the end. Exactly 8 bytes can still
    // match, with length 0, and then gives an empty array.
    if (content.size() >= headerSize) {
        const auto* bytes = reinterpret_cast<const uchar*>(content.constData());
        const bool header = qFromLittleEndian<quint16>(bytes) == 1 &&
                            qFromLittleEndian<quint16>(bytes + 2) == 256 &&
                            qFromLittleEndian<quint32>(bytes + 4) ==
                                static_cast<quint32>(content.size() - headerSize);
        if (header)
            return content.mid(headerSize);
    }
    return content;
}

std::optional<QImage> LogotipoEmpresa() {
    try {
        TransientQuery q({QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA"),
                          QStringLiteral(" WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA")});
        q.query.open();
        if (q.query.recordCount() == 0)
            return std::nullopt;
        data::Field& logo = q.query.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return std::nullopt;
        const QByteArray bitmap = logoBitmapBytes(logo.asBytes());
        // A bare bitmap starts with "BM", which read as a little-endian number is 19778 and not 1,
        // so logoBitmapBytes cannot have cut it. This test then turns away other content before a
        // decoder sees it.
        if (!bitmap.startsWith("BM"))
            return std::nullopt;
        QImage image;
        if (!image.loadFromData(bitmap, "BMP"))
            return std::nullopt;
        return image;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Names cannot be bound, so table, columns and condition are joined into the statement and only
// the key is a parameter. Column NOME of table T with key column CODIGO and condition "ATIVO = 1"
// gives SELECT NOME FROM T WHERE CODIGO = :1 AND (ATIVO = 1).
Variant BuscaCampo(const QString& tabela, const QString& coluna, const QString& colunaChave,
                   const QString& condicao, const Variant& chave) {
    QStringList lines{QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela +
                      QStringLiteral(" WHERE ") + colunaChave + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside the condition from escaping the key comparison.
    if (!condicao.isEmpty())
        lines << QStringLiteral("AND (") + condicao + u')';
    TransientQuery q(lines);
    q.query.paramByName(QStringLiteral("1")).setAsString(chave.toString());
    q.query.open();
    if (q.query.recordCount() == 0)
        return Variant::null();
    return q.query.field(0).value();
}

Variant EmpresaAtual() {
    TransientQuery q({QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")});
    q.query.open();
    return Variant::fromInteger(q.query.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

rtl::DateTime DataServidor() {
    // The quotes keep the alias in mixed case; Oracle would otherwise return it as DATA.
    TransientQuery q({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
    q.query.open();
    return q.query.fieldByName(QStringLiteral("Data")).asDateTime();
}

// Call this before refilling a list under the same key: GravaClausulaIn only inserts, so earlier
// values would stay in the list.
void LimpaClausulaIn(std::int32_t chave) {
    TransientQuery q({QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave")});
    q.query.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.query.execSql();
}

// Inserts one row per call. The variant's type chooses the column alone; the value travels as
// text, so the server does the conversion to the column's type.
void GravaClausulaIn(std::int32_t chave, const Variant& valor) {
    QString column;
    switch (valor.type()) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte:
        // Each of these fragments also closes the column list that the INSERT below leaves open
        // after "CHAVE ,".
        column = QStringLiteral("NUMERO ) ");
        break;
    case VarType::Date:
        column = QStringLiteral("DATA )");
        break;
    case VarType::String:
    case VarType::UString:
        column = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw rtl::Error(QStringLiteral("Tipo de dado inválido!"));
    }
    TransientQuery q({QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , "), column,
                      QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.query.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q.query.paramByName(QStringLiteral("DADOS")).setAsString(valor.toString());
    q.query.execSql();
}

} // namespace korva

// Readable Portuguese texts for the server's raw error messages.
#include "suitedb/objects/error_messages.h"

#include <QRegularExpression>
#include <QStringList>

namespace korva::suitedb {

namespace {

// Errors a user can act on get a sentence; the rest keep the server's own words.
constexpr KnownErrorText knownErrors[] = {
    {1, "Registro já cadastrado: a chave informada já existe."},
    {54, "Registro em uso por outro usuário. Tente novamente em instantes."},
    {1017, "Usuário ou senha inválidos."},
    {1031, "Usuário sem permissão para esta operação."},
    {1400, "Campo obrigatório não preenchido."},
    {1403, "Nenhum registro encontrado."},
    {1438, "Valor maior que a precisão permitida para o campo."},
    {1476, "Divisão por zero."},
    {1578, "O banco de dados está danificado. Nada foi gravado; chame o suporte."},
    {1653, "Não há espaço para gravar no banco de dados. A operação foi desfeita."},
    {1722, "Número inválido."},
    {1830, "Data inválida."},
    {1839, "Data inválida."},
    {1840, "Data inválida."},
    {1841, "Data inválida."},
    {1843, "Data inválida."},
    {1847, "Data inválida."},
    {1858, "Data inválida."},
    {1861, "Data inválida."},
    {2291, "Registro relacionado não encontrado."},
    {2292, "O registro não pode ser excluído: existem registros que dependem dele."},
    {12899, "Valor maior que o tamanho do campo."},
    {16000, "O banco de dados está somente para leitura: não é possível gravar."},
};

constexpr int stackLineCode = 6512; // "at line n": where the error passed, not what it was

} // namespace

// The span views a constant array with static storage, so it stays valid for the whole run of the
// program.
std::span<const KnownErrorText> knownErrorTexts() {
    return knownErrors;
}

QString readableErrorMessage(const QString& rawMessage) {
    // Needs exactly five digits at the start of the line, so a code in the middle of a sentence
    // does not count.
    static const QRegularExpression codeLine(QStringLiteral("^\\s*ORA-(\\d{5}):\\s?(.*)$"));
    const QStringList lines = rawMessage.split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        const QRegularExpressionMatch match = codeLine.match(line);
        if (!match.hasMatch())
            continue;
        // Leading zeros vanish in the conversion: "00001" becomes 1, the form the table uses.
        const int code = match.captured(1).toInt();
        if (code == stackLineCode)
            continue;
        for (const KnownErrorText& known : knownErrors) {
            if (known.code == code)
                return QString::fromUtf8(known.text);
        }
        // The first real code decides even when it is unknown, so a known code further down is not
        // looked at.
        return match.captured(2).trimmed();
    }
    // Only stack lines can still match here, so a message made of nothing else comes back empty.
    QStringList kept;
    for (const QString& rawLine : lines) {
        if (!codeLine.match(rawLine.trimmed()).hasMatch())
            kept.append(rawLine);
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

} // namespace korva::suitedb

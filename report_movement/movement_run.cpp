// The report statement bound from a request, and the balance block of each material.
#include "report_movement/movement_run.h"

#include "platform/data/query.h"
#include "platform/rtl/datetime.h"
#include "report_movement/movement_statements.h"
#include "session/routines.h"

namespace korva {

namespace {

// The report statement reads this same key as a literal 1 in its SQL, so the two must change
// together.
constexpr std::int32_t listaGrupos = 1; // the IN-list key of the chosen groups

std::unique_ptr<data::Query> statement(const QString& text) {
    auto query = std::make_unique<data::Query>();
    query->setDatabaseName(QString::fromLatin1(databaseAlias));
    query->setSql(text.split(QLatin1Char('\n')));
    return query;
}

// Gives the value for :OPERACAO. The statement's DECODE narrows on 'E' and 'S'; any other text,
// such as 'T', compares OPERACAO with itself and so filters nothing.
QString operacao(MovementRequest::Operacao kind) {
    switch (kind) {
    case MovementRequest::Operacao::Entradas:
        return QStringLiteral("E");
    case MovementRequest::Operacao::Saidas:
        return QStringLiteral("S");
    case MovementRequest::Operacao::Todos:
        break;
    }
    return QStringLiteral("T");
}

// The block adds up decimals exactly: a binary sum would end a cent off or print
// 3569.6999999999994 in an export.
rtl::Numeric valor(data::Query& q, const char* name) {
    return rtl::Numeric::fromDouble(q.fieldByName(QString::fromLatin1(name)).asFloat());
}

rtl::Variant campo(const char* tabela, const char* coluna, const char* chave, std::int64_t codigo) {
    return BuscaCampo(QString::fromLatin1(tabela), QString::fromLatin1(coluna),
                      QString::fromLatin1(chave), {}, rtl::Variant::fromInt64(codigo));
}

QString texto(const rtl::Variant& value) {
    // A null becomes an empty string, which is how the window's exit handlers recognise an unknown
    // material or family.
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QString nomeMaterial(std::int64_t codigo) {
    return texto(campo("KORVA_MAT.Material", "Nome", "Codigo_Material", codigo));
}

std::int64_t familiaDoMaterial(std::int64_t codigo) {
    return static_cast<std::int64_t>(
        campo("KORVA_MAT.Material", "Codigo_Familia", "Codigo_Material", codigo).toDouble());
}

QString grupoDoMaterial(std::int64_t codigo) {
    return texto(campo("KORVA_MAT.Material", "Codigo_Grupo", "Codigo_Material", codigo));
}

QString nomeFamilia(std::int64_t codigo) {
    return texto(campo("KORVA_MAT.Familia", "Nome", "Codigo_Familia", codigo));
}

QString nomeAlmoxarifado(std::int64_t codigo) {
    return texto(campo("KORVA_MAT.Almoxarifado", "Nome", "Codigo_Almoxarifado", codigo));
}

MovementRun::MovementRun()
    : relatorio_(statement(movementReportStatement())),
      saldoAnterior_(statement(saldoAnteriorStatement())),
      saldoAtual_(statement(saldoAtualStatement())), entradas_(statement(entradasStatement())),
      saidas_(statement(saidasStatement())) {
    relatorio_->setForwardOnly(true);
}

MovementRun::~MovementRun() = default;

void MovementRun::open(const MovementRequest& request) {
    // Kept because bloco reads the period and custoMedio from it later, while the report
    // generates.
    request_ = request;
    blocos_.clear();
    // The groups must be in the list before q.open(), since the statement's subquery reads them
    // from korva.clausula_in. Clearing first keeps the groups of an earlier run out.
    LimpaClausulaIn(listaGrupos);
    for (const std::int32_t grupo : request.grupos)
        GravaClausulaIn(listaGrupos, rtl::Variant::fromInteger(grupo));

    data::Query& q = *relatorio_;
    q.close();
    q.paramByName(QStringLiteral("FAMILIA")).setAsInteger(request.familia);
    q.paramByName(QStringLiteral("ALMOXARIFADO")).setAsInteger(request.almoxarifado);
    q.paramByName(QStringLiteral("MATERIAL")).setAsInteger(request.material);
    q.paramByName(QStringLiteral("OPERACAO")).setAsString(operacao(request.operacao));
    q.paramByName(QStringLiteral("DATA_INICIAL"))
        .setAsDateTime(rtl::DateTime::fromQDate(request.dataInicial));
    q.paramByName(QStringLiteral("DATA_FINAL"))
        .setAsDateTime(rtl::DateTime::fromQDate(request.dataFinal));
    // An empty list would match no row in the IN subquery, so "no groups" is passed as 1, which
    // makes that condition true by itself; with groups 12 and 15 the value is 0 and the list
    // decides.
    q.paramByName(QStringLiteral("TODOS_GRUPOS")).setAsInteger(request.grupos.isEmpty() ? 1 : 0);
    q.open();
}

void MovementRun::close() {
    relatorio_->close();
}

// Runs four queries afresh at each call, with no cache: asking twice for the same material adds
// two blocks. The request's operacao, familia and grupos play no part, so a report limited to
// entries still shows exits in its footer.
const BlocoMaterial& MovementRun::bloco(std::int32_t material, std::int32_t almoxarifado,
                                        double empresa) {
    const rtl::Variant codigoMaterial = rtl::Variant::fromInteger(material);
    const rtl::Variant codigoAlmoxarifado = rtl::Variant::fromInteger(almoxarifado);
    const rtl::Variant inicial =
        rtl::Variant::fromDate(rtl::DateTime::fromQDate(request_.dataInicial));
    const rtl::Variant final_ =
        rtl::Variant::fromDate(rtl::DateTime::fromQDate(request_.dataFinal));
    // Both balance statements share these parameters and differ in the day: the opening one gets
    // the first date of the period, the closing one the last.
    const auto saldo = [&](data::Query& q, const rtl::Variant& dia) {
        q.close();
        q.paramByName(QStringLiteral("material")).setValue(codigoMaterial);
        q.paramByName(QStringLiteral("almoxarifado")).setValue(codigoAlmoxarifado);
        q.paramByName(QStringLiteral("data")).setValue(dia);
        q.paramByName(QStringLiteral("codigo_empresa")).setValue(rtl::Variant::fromDouble(empresa));
        q.open();
    };
    const auto movimento = [&](data::Query& q) {
        q.close();
        q.paramByName(QStringLiteral("material")).setValue(codigoMaterial);
        q.paramByName(QStringLiteral("almoxarifado")).setValue(codigoAlmoxarifado);
        q.paramByName(QStringLiteral("data_inicial")).setValue(inicial);
        q.paramByName(QStringLiteral("data_final")).setValue(final_);
        q.open();
    };
    saldo(*saldoAnterior_, inicial);
    saldo(*saldoAtual_, final_);
    movimento(*entradas_);
    movimento(*saidas_);

    BlocoMaterial b;
    b.material = material;
    b.almoxarifado = almoxarifado;
    b.saldoAnteriorQtd = valor(*saldoAnterior_, "ESTOQUE_ANTERIOR");
    b.saldoAnteriorValor = valor(*saldoAnterior_, "VALOR_ANTERIOR");
    b.entradasQtd = valor(*entradas_, "QUANTIDADE");
    b.entradasValor = valor(*entradas_, "VALOR_TOTAL");
    b.saidasQtd = valor(*saidas_, "QUANTIDADE");
    b.saidasValor = valor(*saidas_, "VALOR_TOTAL");
    // The closing query has already run in either case; its result counts just when custoMedio is
    // set.
    if (request_.custoMedio) {
        b.saldoAtualQtd = valor(*saldoAtual_, "ESTOQUE_ATUAL");
        b.saldoAtualValor = valor(*saldoAtual_, "VALOR_ATUAL");
    } else {
        // An opening of 10 units worth 100.00, entries of 5 worth 60.00 and exits of 8 worth 85.00
        // close at 7 units worth 75.00.
        b.saldoAtualQtd = b.saldoAnteriorQtd + b.entradasQtd - b.saidasQtd;
        b.saldoAtualValor = b.saldoAnteriorValor + b.entradasValor - b.saidasValor;
    }
    // The sign tested is that of the value, after either calculation: -2 units worth -30.00 become
    // -2 units worth 0.00.
    if (b.saldoAtualValor.sign() < 0) // a negative stock is worth nothing
        b.saldoAtualValor = {};
    // The vector may move its elements when it grows, so the reference returned here holds until
    // the next bloco, clearBlocos or open.
    blocos_.push_back(b);
    return blocos_.back();
}

} // namespace korva

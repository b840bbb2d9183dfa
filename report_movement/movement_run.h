// A run of the stock movement report: the filters as a request, the report statement opened from
// them, and each material's balance block computed over the same period.
#pragma once

#include "report_movement/movement_export.h"

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace korva {

namespace data {
class Query;
}

/// The filters of one report run, however they were given (the window's fields, korva-report's
/// options). Codes of 0 mean "all"; no groups means every group of the family.
struct MovementRequest {
    enum class Operacao { Todos, Entradas, Saidas };

    QDate dataInicial;
    QDate dataFinal;
    std::int32_t material = 0;
    std::int32_t almoxarifado = 0;
    std::int32_t familia = 0;
    QList<std::int32_t> grupos;
    Operacao operacao = Operacao::Todos;
    /// The closing figures from the ledger's average cost instead of opening + entries - exits.
    bool custoMedio = false;
};

/// What the window shows beside its code fields: the name of a material, family or warehouse
/// ("" for a code that does not exist), and the family a material belongs to.
QString nomeMaterial(std::int64_t codigo);
std::int64_t familiaDoMaterial(std::int64_t codigo);
QString grupoDoMaterial(std::int64_t codigo);
QString nomeFamilia(std::int64_t codigo);
QString nomeAlmoxarifado(std::int64_t codigo);

/// The report statement and the four block statements of one request. The report statement is
/// read forward: a report of any size never holds its rows.
class MovementRun {
public:
    MovementRun();
    ~MovementRun();
    MovementRun(const MovementRun&) = delete;
    MovementRun& operator=(const MovementRun&) = delete;

    /// Writes the groups into IN-list key 1, binds the report statement and opens it. Forgets
    /// the blocks of the previous run.
    void open(const MovementRequest& request);
    /// Closes the report statement; the blocks stay for the exports.
    void close();

    const MovementRequest& request() const { return request_; }
    data::Query& relatorio() { return *relatorio_; }

    /// Runs the block statements for `material` in `almoxarifado` over the request's period and
    /// keeps the block, in the order asked. The closing value of a negative stock is 0; its
    /// quantity keeps its sign.
    const BlocoMaterial& bloco(std::int32_t material, std::int32_t almoxarifado, double empresa);
    /// The blocks computed since the last open, in report order.
    const std::vector<BlocoMaterial>& blocos() const { return blocos_; }
    /// Forgets the blocks: a generation starts again from the first row.
    void clearBlocos() { blocos_.clear(); }

private:
    MovementRequest request_;
    std::unique_ptr<data::Query> relatorio_;
    std::unique_ptr<data::Query> saldoAnterior_;
    std::unique_ptr<data::Query> saldoAtual_;
    std::unique_ptr<data::Query> entradas_;
    std::unique_ptr<data::Query> saidas_;
    std::vector<BlocoMaterial> blocos_;
};

} // namespace korva

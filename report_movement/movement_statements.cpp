// The statements the movement report sends: the report query and the four queries of its block.
#include "report_movement/movement_statements.h"

#include <QStringList>

namespace korva {

namespace {

// Builds one of the SELECTs that movementReportStatement joins with UNION ALL. The columns are
// fixed here so that the branches line up; the caller supplies the ORIGEM column, its tables and
// the conditions that tie them in. ownConditions must end with a line break, because more SQL
// follows %3 directly.
QString branch(const QString& origem, const QString& furtherTables, const QString& ownConditions) {
    // A filter of 0 turns DECODE into the column itself, so :FAMILIA = 0 compares CODIGO_FAMILIA
    // with itself, while 7 keeps family 7 alone. A row with NULL in that column matches in neither
    // case.
    return QStringLiteral(
               "SELECT C.SEQUENCIAL_MATERIAL, C.CODIGO_MATERIAL, M.NOME, M.CODIGO_UNIDADE_MEDIDA,\n"
               "       C.DATA_SALDO, C.DOCUMENTO, C.OPERACAO, C.ESPECIE, C.CODIGO_ALMOXARIFADO,\n"
               "       C.DESCRICAO_ALMOXARIFADO ALMOXARIFADO, C.QUANTIDADE, C.VALOR_UNITARIO,\n"
               "       %1, C.CODIGO_EMPRESA\n"
               "  FROM KORVA_MAT.V_CONTA_CORRENTE_ESTOQUE C, KORVA_MAT.MATERIAL M%2\n"
               " WHERE C.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
               "   AND C.CODIGO_FAMILIA = DECODE(:FAMILIA, 0, C.CODIGO_FAMILIA, :FAMILIA)\n"
               "   AND ((:TODOS_GRUPOS = 1) OR C.CODIGO_GRUPO IN (select numero from "
               "korva.clausula_in c where c.chave = 1))\n"
               "   AND C.DATA_SALDO BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
               "   AND C.CODIGO_MATERIAL = DECODE(:MATERIAL, 0, C.CODIGO_MATERIAL, :MATERIAL)\n"
               "   AND C.CODIGO_ALMOXARIFADO = DECODE(:ALMOXARIFADO, 0, C.CODIGO_ALMOXARIFADO, "
               ":ALMOXARIFADO)\n"
               "%3"
               "   AND M.APLICACAO_DIRETA <> 1\n")
        .arg(origem, furtherTables, ownConditions);
}

} // namespace

QString movementReportStatement(const ReportStatementOptions& options) {
    // The branches differ in where ORIGEM comes from. The first covers ESPECIE 'TRA' and 'TRM' and
    // shows the warehouse; the second takes the other exits, with outer joins so that a row
    // without a match in OBJETO_CUSTO or TIPO_MOVIMENTACAO stays in; the next two take entries
    // that reach a supplier or a client through the entry note; the last names entries by movement
    // type and leaves out those that have an entry item.
    const QStringList branches = {
        branch(QStringLiteral("C.DESCRICAO_ALMOXARIFADO ORIGEM"), QString(),
               QStringLiteral("   AND C.ESPECIE IN ('TRA', 'TRM')\n")),
        branch(QStringLiteral("DECODE(O.DESCRICAO, NULL, T.DESCRICAO, O.DESCRICAO) ORIGEM"),
               QStringLiteral(", KORVA_GER.OBJETO_CUSTO O, KORVA_MAT.TIPO_MOVIMENTACAO T"),
               QStringLiteral("   AND C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO(+)\n"
                              "   AND C.CODIGO_TIPO_MOVIMENTACAO = T.CODIGO_TIPO_MOVIMENTACAO(+)\n"
                              "   AND C.OPERACAO = 'S'\n"
                              "   AND C.ESPECIE NOT IN ('TRA', 'TRM')\n")),
        branch(
            QStringLiteral("FORN.RAZAO_SOCIAL ORIGEM"),
            QStringLiteral(
                ", KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.FORNECEDOR FORN"),
            QStringLiteral("   AND C.SEQUENCIAL_MATERIAL = I.SEQUENCIAL_MATERIAL\n"
                           "   AND I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
                           "   AND FORN.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
                           "   AND C.OPERACAO = 'E'\n")),
        branch(QStringLiteral("CLI.RAZAO_SOCIAL ORIGEM"),
               QStringLiteral(
                   ", KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.ITEM_ENTRADA I, KORVA_FIN.CLIENTE CLI"),
               QStringLiteral("   AND C.SEQUENCIAL_MATERIAL = I.SEQUENCIAL_MATERIAL\n"
                              "   AND I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
                              "   AND CLI.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
                              "   AND C.OPERACAO = 'E'\n")),
        branch(QStringLiteral("T.DESCRICAO ORIGEM"),
               QStringLiteral(", KORVA_MAT.TIPO_MOVIMENTACAO T"),
               QStringLiteral(
                   "   AND C.CODIGO_TIPO_MOVIMENTACAO = T.CODIGO_TIPO_MOVIMENTACAO\n"
                   "   AND C.OPERACAO = 'E'\n"
                   "   AND C.ESPECIE NOT IN ('NFR', 'NFS', 'TRA', 'TRM')\n"
                   "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_ENTRADA IT\n"
                   "                    WHERE C.SEQUENCIAL_MATERIAL = IT.SEQUENCIAL_MATERIAL)\n")),
    };
    // By description, two warehouses with the same name would share one total; by code they stay
    // apart. The running ESTOQUE_ATUAL partitions by code whatever the option.
    const QString totalsPartition = options.partitionByWarehouseCode
                                        ? QStringLiteral("XXX.CODIGO_ALMOXARIFADO")
                                        : QStringLiteral("XXX.ALMOXARIFADO");
    // Used twice below: as the ESTOQUE_ANTERIOR column and as the starting point of the running
    // balance.
    const QString saldoAnterior =
        options.withServerFunctions
            ? QStringLiteral("NVL(KORVA_MAT.SALDO_ANTERIOR(XXX.CODIGO_MATERIAL,XXX.CODIGO_"
                             "ALMOXARIFADO,:DATA_INICIAL),0)")
            : QStringLiteral("0");
    const QString valorEstoque =
        options.withServerFunctions
            ? QStringLiteral("(ROUND((Korva_Mat.Custo_Medio(XXX.Codigo_Material, :Data_Final, "
                             "XXX.codigo_empresa)),6) * "
                             "(Korva_Mat.Estoque_Atual_Almoxarifado(XXX.Codigo_Material, "
                             "XXX.Codigo_Almoxarifado, :Data_Final)) )")
            : QStringLiteral("0");
    // The running balance goes row by row: an opening of 10, an entry of 5 and an exit of 8 give
    // 15, then 7. The OPERACAO filter applies before the window sums, so with 'E' they see entries
    // alone. A quantity of 0 is priced as 1, so a row of 0 at 12.50 totals 12.50. The
    // multi-argument arg() fills the places in one pass, so the inserted SQL is not scanned again
    // for place markers.
    const QString middle =
        QStringLiteral(
            "SELECT /*PRG# 1913*/ XXX.SEQUENCIAL_MATERIAL, XXX.CODIGO_MATERIAL, XXX.NOME,\n"
            "       XXX.CODIGO_UNIDADE_MEDIDA, XXX.DATA_SALDO, XXX.DOCUMENTO, XXX.OPERACAO, "
            "XXX.ESPECIE,\n"
            "       XXX.CODIGO_ALMOXARIFADO, XXX.ALMOXARIFADO,\n"
            "       %1 ESTOQUE_ANTERIOR,\n"
            "       %1 + SUM(DECODE(XXX.OPERACAO,'E',XXX.QUANTIDADE,'S',(XXX.QUANTIDADE * (-1)))) "
            "OVER(PARTITION BY XXX.CODIGO_ALMOXARIFADO, XXX.CODIGO_MATERIAL ORDER BY "
            "XXX.CODIGO_ALMOXARIFADO, "
            "XXX.NOME, XXX.DATA_SALDO, XXX.SEQUENCIAL_MATERIAL ROWS UNBOUNDED PRECEDING) "
            "ESTOQUE_ATUAL,\n"
            "       XXX.QUANTIDADE, XXX.VALOR_UNITARIO, XXX.CODIGO_EMPRESA,\n"
            "       ROUND( (DECODE(XXX.QUANTIDADE,0,1,XXX.QUANTIDADE) * XXX.VALOR_UNITARIO) ,2) "
            "TOTAL,\n"
            "       SUM(XXX.QUANTIDADE)OVER(PARTITION BY %2) TOTAL_QUANTIDADE,\n"
            "       SUM(ROUND((DECODE(XXX.QUANTIDADE,0,1,XXX.QUANTIDADE) * XXX.VALOR_UNITARIO),2)) "
            "OVER(PARTITION BY %2) TOTAL_NOTAS,\n"
            "       XXX.ORIGEM,\n"
            "       CASE WHEN (ROW_NUMBER() OVER(PARTITION BY %2,XXX.Codigo_Material ORDER BY "
            "%2,XXX.Codigo_Material) = 1)\n"
            "            THEN %3\n"
            "            ELSE 0 END VALOR_ESTOQUE\n"
            "  FROM (\n%4) XXX\n"
            " WHERE XXX.OPERACAO = DECODE(:OPERACAO, 'E', 'E', 'S', 'S', XXX.OPERACAO)\n"
            " ORDER BY XXX.CODIGO_ALMOXARIFADO, XXX.NOME, XXX.DATA_SALDO, XXX.SEQUENCIAL_MATERIAL")
            .arg(saldoAnterior, totalsPartition, valorEstoque,
                 branches.join(QStringLiteral("UNION ALL\n")));
    // The extra level is needed because VALOR_ESTOQUE already contains a window function and these
    // cannot be nested. The value stands on one row per warehouse and material, so a material with
    // three rows worth 50 adds 50 + 0 + 0, not 150. The order is repeated because an inner ORDER
    // BY does not bind the outer query.
    return QStringLiteral(
               "SELECT T.*, SUM(T.VALOR_ESTOQUE) OVER() VALOR_TOTAL_ESTOQUE\n"
               "  FROM (%1) T\n"
               " ORDER BY T.CODIGO_ALMOXARIFADO, T.NOME, T.DATA_SALDO, T.SEQUENCIAL_MATERIAL")
        .arg(middle);
}

// The cost is rounded to 3 places before the product is rounded to 2: 10 units at 2.3456 become 10
// x 2.346 = 23.46. NVL turns a missing balance or cost into 0, and FROM DUAL yields one row, which
// bloco reads without testing for it.
QString saldoAnteriorStatement() {
    return QStringLiteral(
        "SELECT /*PRG# 1913*/ NVL(KORVA_MAT.SALDO_ANTERIOR(:MATERIAL, :ALMOXARIFADO,:DATA),0) "
        "ESTOQUE_ANTERIOR,\n"
        "       ROUND( NVL(KORVA_MAT.SALDO_ANTERIOR(:MATERIAL, :ALMOXARIFADO,:DATA),0) * "
        "ROUND(NVL(KORVA_MAT.CUSTO_MEDIO_ANTERIOR(:MATERIAL, :DATA, :CODIGO_EMPRESA),0),3) ,2) "
        "VALOR_ANTERIOR\n"
        "  FROM DUAL");
}

// Here the cost keeps 6 places and the product is not rounded: 3 units at 1.2345678 give 3 x
// 1.234568 = 3.703704.
QString saldoAtualStatement() {
    return QStringLiteral(
        "SELECT /*PRG# 1913*/ NVL(KORVA_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(:MATERIAL, "
        ":ALMOXARIFADO,:DATA),0) ESTOQUE_ATUAL,\n"
        "       ROUND((Korva_Mat.Custo_Medio(:MATERIAL, :DATA, :CODIGO_EMPRESA)),6) * "
        "(Korva_Mat.Estoque_Atual_Almoxarifado(:MATERIAL, :ALMOXARIFADO, :DATA)) VALOR_ATUAL\n"
        "  FROM DUAL");
}

namespace {

// Rounds each row before adding, so two rows of 0.004 add up to 0.00, not 0.01. A SUM without
// GROUP BY returns one row even when nothing matches, and NVL makes it zeros. operacao is pasted
// into the SQL as a literal, so pass constants, as the two callers below do.
QString movementSums(const char* operacao) {
    return QStringLiteral("SELECT /*PRG# 1913*/ NVL(SUM(QUANTIDADE),0) QUANTIDADE,\n"
                          "       NVL(SUM(ROUND(VALOR_TOTAL,2)),0) VALOR_TOTAL\n"
                          "  FROM KORVA_MAT.v_CONTA_CORRENTE_ESTOQUE\n"
                          " WHERE CODIGO_MATERIAL = :MATERIAL\n"
                          "   AND CODIGO_ALMOXARIFADO = :ALMOXARIFADO\n"
                          "   AND DATA_SALDO BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
                          "   AND OPERACAO='%1'")
        .arg(QLatin1String(operacao));
}

} // namespace

QString entradasStatement() {
    return movementSums("E");
}
QString saidasStatement() {
    return movementSums("S");
}

} // namespace korva

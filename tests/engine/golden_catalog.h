// A fixed small catalog for translating statements without a database: golden tests, fuzzing.
#pragma once

#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/translator.h"

namespace korva::suitedb::test {

/// Schemas KORVA and KORVA_MAT; tables KORVA_MAT.MOV (ID NUMBER, DATA DATE, NOME VARCHAR2(40),
/// QTD NUMBER(15,2), CODIGO INTEGER), KORVA_MAT.ITEM (ID NUMBER, DESCRICAO VARCHAR2(60)) and
/// KORVA_MAT.LETRA (C CHAR(3), L CHAR(5), V VARCHAR2(3));
/// function KORVA.PKG.DOBRO(n), function KORVA.AGORA without arguments, procedure KORVA.GRAVAR.
inline detail::TranslationContext goldenContext() {
    static ServerCatalog* catalog = [] {
        auto* c = new ServerCatalog;
        c->addFunction(QStringLiteral("KORVA.PKG.DOBRO"), 1,
                       [](ServerSession&, auto) { return rtl::Variant::null(); });
        c->addFunction(QStringLiteral("KORVA.AGORA"), 0,
                       [](ServerSession&, auto) { return rtl::Variant::null(); });
        c->addProcedure(QStringLiteral("KORVA.GRAVAR"), [](ServerSession&, auto) {});
        return c;
    }();
    detail::TranslationContext ctx;
    ctx.catalog = catalog;
    ctx.isSchema = [](const QString& name) {
        return name == QLatin1String("KORVA") || name == QLatin1String("KORVA_MAT");
    };
    ctx.columns = [](const QString& table) -> std::vector<std::pair<QString, QString>> {
        if (table == QLatin1String("KORVA_MAT__MOV"))
            return {{QStringLiteral("ID"), QStringLiteral("NUMBER")},
                    {QStringLiteral("DATA"), QStringLiteral("DATE")},
                    {QStringLiteral("NOME"), QStringLiteral("VARCHAR2(40)")},
                    {QStringLiteral("QTD"), QStringLiteral("NUMBER(15,2)")},
                    {QStringLiteral("CODIGO"), QStringLiteral("INTEGER")}};
        if (table == QLatin1String("KORVA_MAT__ITEM"))
            return {{QStringLiteral("ID"), QStringLiteral("NUMBER")},
                    {QStringLiteral("DESCRICAO"), QStringLiteral("VARCHAR2(60)")}};
        if (table == QLatin1String("KORVA_MAT__LETRA"))
            return {{QStringLiteral("C"), QStringLiteral("CHAR(3)")},
                    {QStringLiteral("L"), QStringLiteral("CHAR(5)")},
                    {QStringLiteral("V"), QStringLiteral("VARCHAR2(3)")}};
        return {};
    };
    return ctx;
}

} // namespace korva::suitedb::test

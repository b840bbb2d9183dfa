// Search texts typed by a user go into SQL: hostile ones stay inside their literal, find what a
// user expects, run no other statement and change no row.
#include "lookup/pesquisa_global.h"
#include "lookup/pesquisa_global2.h"
#include "lookup/pesquisa_global5.h"
#include "lookup/pesquisa_global5_report.h"
#include "lookup/search_text.h"
#include "platform/ui/speed_button.h"
#include "tests/lookup/lookup_fixture.h"

#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

namespace korva::test {
namespace {

// Runs one table of awkward search texts through the multi-select dialog, which writes the word
// into its statement as a literal, through the single-table dialog, which leaves it as the
// parameter :wordsearch, and through the Predicado functions that write the literal. Both dialog
// tests compare the codes found with the table, check how each recorded statement starts, and
// compare a digest of the material table taken before and after. The statement record is shared by
// the tests, so each round clears it before the dialog opens.
struct Hostile {
    const char* name;
    QString text;
    std::vector<int> codes; // the materials found, in code order
};

std::vector<int> all() {
    std::vector<int> codes;
    // Follows the order of testMaterials, which has to stay sorted by code because the searches
    // sort by code and the lists are compared element by element.
    for (const TestMaterial& m : testMaterials)
        codes.push_back(m.code);
    return codes;
}

const std::vector<Hostile>& hostileTexts() {
    // Built on the first call, inside a running test, when testMaterials from lookup_fixture.cpp
    // is already initialized. The dialogs look for the text anywhere in the name and LIKE
    // wildcards stay active: A_I finds FITA_ISOLANTE and also FITAXISOLANTE, because the
    // underscore matches the X.
    static const std::vector<Hostile> cases = {
        {"a quote", QStringLiteral("'"), {500}},
        {"a closing quote and a tautology", QStringLiteral("X' OR '1'='1"), {}},
        {"a second statement", QStringLiteral("'; DELETE KORVA_MAT.MATERIAL; --"), {}},
        {"a block", QStringLiteral("'; BEGIN DELETE KORVA_MAT.MATERIAL; END; --"), {}},
        {"a backslash", QStringLiteral("\\"), {800}},
        {"a backslash before the quote", QStringLiteral("\\' OR 1=1 --"), {}},
        {"a double quote", QStringLiteral("\""), {500}},
        {"a backslash before a double quote", QStringLiteral("\\\""), {}},
        {"a percent sign keeps its meaning", QStringLiteral("%"), all()},
        {"a percent sign inside", QStringLiteral("10%"), {600}},
        {"an underscore keeps its meaning", QStringLiteral("A_I"), {700, 710}},
        {"accented letters", QStringLiteral("ÓLEO"), {900}},
        {"a letter outside the BMP", QStringLiteral("𝄞"), {910}},
        {"a comment opener", QStringLiteral("/*"), {}},
        {"10,000 characters", QString(10000, u'A'), {}},
    };
    return cases;
}

class HostileTextTest : public LookupTest {
protected:
    // Passes on an empty record, so callers check the rows found as well. The message is cut to
    // 200 characters because one of the texts is 10,000 long.
    void expectOnlyLookupStatements(const QString& prefix) {
        for (const QString& sql : recordedStatements())
            EXPECT_TRUE(sql.startsWith(prefix)) << sql.left(200).toStdString();
    }
};

TEST_F(HostileTextTest, TheMultiSelectDialogKeepsEveryTextInsideItsLiteral) {
    const QString before = materialDigest();
    auto* dialog = app->constructForm<TF_PesquisaGlobal5Report>();
    dialog->findChild<QRadioButton*>(QStringLiteral("RadioIdentico"))->setChecked(true);
    for (const Hostile& h : hostileTexts()) {
        SCOPED_TRACE(h.name);
        recordedStatements().clear();
        // Set for every text, since Open returns the request to its defaults. Fields count from 1:
        // the search is on NOME and the key returned is CODIGO_MATERIAL.
        dialog->parametrosPesquisa.Sql = QStringLiteral(
            "SELECT NOME, CODIGO_MATERIAL FROM KORVA_MAT.MATERIAL ORDER BY CODIGO_MATERIAL");
        dialog->parametrosPesquisa.ResultField = 2;
        dialog->parametrosPesquisa.DefaultField = 1;
        dialog->findChild<QLineEdit*>(QStringLiteral("Word_Search"))->setText(h.text);
        std::vector<int> found;
        messages->queueModal([&](ui::Form&) {
            for (int r = 0; r < dialog->Query->recordCount(); ++r)
                found.push_back(static_cast<int>(dialog->Query->value(r, 1).toInt64()));
            return ui::ModalResult::None; // a run the show accepted keeps its result
        });
        auto list = dialog->Open();
        // A search with one hit closes the dialog with that row's key, so a lone quote must give
        // the list holding 500. With no hit or several, the rows read by the script are compared
        // instead.
        if (h.codes.size() == 1) {
            ASSERT_NE(list, nullptr) << "one row is accepted at once";
            EXPECT_EQ(*list, QStringList{QString::number(h.codes[0])});
        } else {
            EXPECT_EQ(found, h.codes);
        }
        EXPECT_TRUE(messages->messages().empty())
            << messageTexts(*messages).join(u'\n').toStdString();
        expectOnlyLookupStatements(QStringLiteral("SELECT T.*  FROM ("));
        EXPECT_EQ(recordedStatements().size(), 2) << "the columns, then the search";
    }
    EXPECT_EQ(materialDigest(), before);
}

TEST_F(HostileTextTest, TheSingleTableDialogBindsTheWordAsAParameter) {
    const QString before = materialDigest();
    auto* dialog = app->constructForm<TF_PesquisaGlobal>();
    for (const Hostile& h : hostileTexts()) {
        SCOPED_TRACE(h.name);
        // The statement belongs to the caller here: it is rebuilt for each text, and ORDER BY 2
        // gives the code order that h.codes expects.
        dialog->Query->clearSql();
        dialog->Query->addSql(
            QStringLiteral("SELECT NOME, CODIGO_MATERIAL FROM KORVA_MAT.MATERIAL"));
        dialog->Query->addSql(QStringLiteral(" WHERE NOME LIKE :wordsearch ORDER BY 2"));
        dialog->ResultField = 2;
        dialog->WordSearch = true;
        recordedStatements().clear();
        std::vector<int> found;
        messages->queueModal([&](ui::Form& f) {
            f.findChild<QLineEdit*>(QStringLiteral("Word_Search"))->setText(h.text);
            f.findChild<ui::SpeedButton*>(QStringLiteral("B_Pesquisa"))->click();
            for (int r = 0; r < dialog->Query->recordCount(); ++r)
                found.push_back(static_cast<int>(dialog->Query->value(r, 1).toInt64()));
            return ui::ModalResult::Cancel;
        });
        dialog->Open();
        EXPECT_EQ(found, h.codes);
        expectOnlyLookupStatements(QStringLiteral("SELECT NOME, CODIGO_MATERIAL"));
    }
    EXPECT_EQ(materialDigest(), before);
}

TEST_F(HostileTextTest, PredicadoWritesOneLiteralAndTheThreeDialogsAgree) {
    struct Case {
        const char* op;
        QString value;
        QString predicate;
    };
    // The quotes in the value are doubled before the outer ones are added: two quotes become four,
    // and the closing one makes five after the percent sign. A backslash is left alone, and an
    // empty value still gives a literal.
    const Case cases[] = {
        {"Contendo", QStringLiteral(" tubo "), QStringLiteral("LIKE '%tubo%' ")},
        {"Iniciado", QStringLiteral("d'agua"), QStringLiteral("LIKE 'd''agua%' ")},
        {"Finalizado", QStringLiteral("''"), QStringLiteral("LIKE '%''''' ")},
        {"=", QStringLiteral("x' or '1'='1"), QStringLiteral("= 'x'' or ''1''=''1' ")},
        {"<>", QString(), QStringLiteral("<> '' ")},
        {">=", QStringLiteral("\\'"), QStringLiteral(">= '\\''' ")},
    };
    auto* report = app->constructForm<TF_PesquisaGlobal5Report>();
    auto* g2 = app->constructForm<TF_PesquisaGlobal2>();
    auto* g5 = app->constructForm<TF_PesquisaGlobal5>();
    for (const Case& c : cases) {
        const QString op = QString::fromLatin1(c.op);
        EXPECT_EQ(Predicado(op, c.value), c.predicate) << c.op;
        EXPECT_EQ(report->Predicado(op, c.value), c.predicate);
        EXPECT_EQ(g2->Predicado(op, c.value), c.predicate);
        EXPECT_EQ(g5->Predicado(op, c.value), c.predicate);
    }
    for (const Hostile& h : hostileTexts()) {
        // Drops the leading "= " and the trailing space, so the text X' becomes 'X''' here.
        const QString literal = Predicado(QStringLiteral("="), h.text).mid(2).chopped(1);
        // One literal: quoted at both ends, and every quote inside it doubled.
        ASSERT_TRUE(literal.startsWith(u'\'') && literal.endsWith(u'\'')) << h.name;
        // Taking the pairs out must leave no quote; a single one would end the literal early.
        EXPECT_FALSE(literal.mid(1, literal.size() - 2)
                         .replace(QStringLiteral("''"), QString())
                         .contains(u'\''))
            << h.name;
    }
}

} // namespace
} // namespace korva::test

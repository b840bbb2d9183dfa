// Predicates, filter lines and the title-click re-sort of the lookup dialogs.
#include "lookup/search_text.h"

#include "platform/grid/data_grid.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/text.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <vector>

namespace korva {

namespace {

// Turns a user's search into SQL text and edits statements held as lists of lines. A filter is
// built from the inside out: the text becomes a quoted literal, the literal a comparison, the
// comparison a WHERE line over a quoted column name. applySearchPanel puts that line between two
// marker comments, which the statement must already hold, WHERE before ORDER BY. OrdenaPorColuna
// uses no markers: it cuts the statement at its first "where" and "order by" and reopens the
// query.
QString literal(const QString& value) {
    QString doubled = value;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

} // namespace

// "Contendo" with " d'agua " gives LIKE '%d''agua%'. An operator outside the three words goes into
// the SQL as it stands, so "=" with 10 gives = '10', still a character literal.
QString Predicado(const QString& operador, const QString& valor) {
    const QString value = rtl::trim(valor);
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + literal(u'%' + value + u'%') + u' ';
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + literal(value + u'%') + u' ';
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + literal(u'%' + value) + u' ';
    return operador + u' ' + literal(value) + u' ';
}

QString quoteName(const QString& name) {
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString filterLine(const QString& column, const QString& operador, const QString& text,
                   LetterCase mode) {
    QString expression = quoteName(column);
    QString value = text;
    switch (mode) {
    case LetterCase::Upper:
        expression = QStringLiteral("Upper(") + expression + u')';
        value = rtl::upperCase(text);
        break;
    case LetterCase::Lower:
        expression = QStringLiteral("Lower(") + expression + u')';
        value = rtl::lowerCase(text);
        break;
    case LetterCase::Identical:
        break;
    }
    return QStringLiteral("WHERE ") + expression + u' ' + Predicado(operador, value);
}

void OrdenaPorColuna(grid::DataGrid& grid, int column) {
    BusyCursor busy;
    data::Query* query = grid.query();
    if (!query)
        return;
    const QStringList lines = query->sql();
    QString t;
    for (const QString& line : lines)
        t += line + QStringLiteral("\r\n");
    // Bound values are saved by name before the statement changes; restoreParams skips a name the
    // new statement no longer has.
    std::vector<std::pair<QString, rtl::Variant>> kept;
    for (int i = 0; i < query->params().count(); ++i) {
        const data::Param& p = query->params().at(i);
        if (p.isBound())
            kept.emplace_back(p.name(), p.value());
    }
    auto restoreParams = [&] {
        for (const auto& [name, value] : kept)
            if (data::Param* p = query->params().find(name))
                p->setValue(value);
    };

    // 1-based positions as the rewrite is defined; 0 when absent.
    const qsizetype a = t.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive) + 1;
    const qsizetype b = t.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive) + 1;
    const qsizetype l = t.size();
    QString filter, order, head = t;
    if (a > 0 && b == 0) {
        // The offsets skip the keyword and one blank and drop the final CR LF. For "SELECT * FROM
        // T where X=1" a is 17 and l is 27, so mid(22, 3) yields "X=1".
        filter = t.mid(a + 5, l - a - 7);
        head = t.left(a - 1);
    } else if (a == 0 && b > 0) {
        order = t.mid(b + 8, l - b - 10);
        head = t.left(b - 1);
    } else if (a > 0 && b > 0) {
        filter = t.mid(a + 5, b - a - 6);
        order = t.mid(b + 8, l - b - 10);
        head = t.left(a - 1);
    }
    QString n = head;
    if (!filter.isEmpty())
        n += QStringLiteral(" where ") + rtl::trim(filter);
    const QString q = quoteName(grid.fieldName(column));
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // The comment written after ASC or DESC keeps the sort state in the statement itself: the
    // exact ascending text for this column turns the direction to descending, anything else gives
    // ascending, so repeated clicks alternate.
    const QString direction = t.contains(QStringLiteral(" order by ") + q + ascending)
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : ascending;
    if (order != q)
        n += QStringLiteral(" order by ") + q + direction;

    query->close();
    query->setSql({n});
    restoreParams();
    try {
        query->open();
    } catch (const rtl::SilentAbort&) {
        throw;
    } catch (const std::exception&) {
        if (auto* app = ui::Application::current())
            app->showMessage(ui::MessageKind::Error, QStringLiteral("Erro no filtro!"));
        query->close();
        query->setSql(lines);
        restoreParams();
        query->open();
        throw rtl::SilentAbort();
    }
}

int lastLineContaining(const QStringList& lines, const QString& text) {
    // Searched from the end so that the same text inside the caller's SELECT, which stands higher
    // up, is not taken for the marker.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(text))
            return i;
    return -1;
}

void applySearchPanel(const ui::Form& panel, QStringList& lines) {
    const int w = lastLineContaining(lines, whereMarker);
    const int o = lastLineContaining(lines, orderMarker);
    // Removes the WHERE marker and an earlier filter but leaves the ORDER BY marker. With markers
    // at 3 and 4 one line goes and two come in; the next search finds them at 3 and 5 and removes
    // two.
    for (int i = 0; i < o - w; ++i)
        lines.removeAt(w);
    LetterCase mode = LetterCase::Identical;
    if (panel.component<QRadioButton>(QStringLiteral("RadioMaiuscula"))->isChecked())
        mode = LetterCase::Upper;
    else if (panel.component<QRadioButton>(QStringLiteral("RadioMinuscula"))->isChecked())
        mode = LetterCase::Lower;
    lines.insert(w, whereMarker);
    lines.insert(
        w + 1, filterLine(panel.component<QComboBox>(QStringLiteral("ComboBox1"))->currentText(),
                          panel.component<QComboBox>(QStringLiteral("ComboBox2"))->currentText(),
                          panel.component<QLineEdit>(QStringLiteral("Word_Search"))->text(), mode));
}

} // namespace korva

// The banded report layout: page settings, bands, groups and their components, in millimetres.
#pragma once

#include "platform/report/report_error.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace korva::report {

enum class Alignment : unsigned char { Left, Right, Center };

/// Font of a text component. Size in points.
struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 8.0;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class ComponentKind : unsigned char {
    Label,          // fixed caption
    DataText,       // a field of the current row, with an optional display format
    Memo,           // caption or field text, wrapped at word boundaries, stretches its band
    Line,           // horizontal (or vertical) line of a given weight
    Shape,          // rectangle with fill colour and outline
    Image,          // picture drawn into its box
    SystemVariable, // date/time of printing, page number, page number with page count
};

enum class SystemVariableKind : unsigned char { PrintDateTime, PageNumber, PageNofM };

/// One element of a band. Position and size are millimetres from the band's top left corner.
/// Event handlers may change caption, visible, picture and fill colour while the report
/// generates; the generator reads the properties at the moment the band prints.
struct Component {
    QString name;
    ComponentKind kind = ComponentKind::Label;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    FontSpec font;
    QColor color = Qt::black; // text colour, line colour
    Alignment alignment = Alignment::Left;
    bool autoSize = false; // width follows the text (texts without a stored width)

    QString caption;       // Label, Memo without field
    QString field;         // DataText, Memo
    QString displayFormat; // DataText, SystemVariable (date/time pattern)

    double weight = 0.75;  // Line and Shape outline, points
    bool vertical = false; // Line
    QColor fillColor;      // Shape; invalid = no fill
    bool outline = true;   // Shape
    QColor outlineColor = Qt::black;

    QImage picture;       // Image
    bool stretch = false; // Image: scale to the box
    bool center = false;  // Image: centre in the box
    bool keepAspect = true;
    int tag = 0; // free for handlers (e.g. "logo already loaded")

    SystemVariableKind variable = SystemVariableKind::PageNumber;
};

enum class BandKind : unsigned char {
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter
};

/// A horizontal strip of the page. `stretches` lets memos grow it; the height is the minimum.
struct Band {
    QString name;
    BandKind kind = BandKind::Detail;
    double height = 0;
    bool visible = true;
    int group = -1; // index into Layout::groups for group headers and footers
    std::vector<Component> components;
    std::function<void()> beforePrint;
    std::function<void()> afterPrint;
};

/// A level of grouping: a header prints when the break field changes, a footer after the
/// group's last row. Groups are listed outermost first.
struct Group {
    QString name;
    QString breakField;
};

struct PageSettings {
    double width = 210.0; // as printed, orientation applied
    double height = 297.0;
    bool landscape = false;
    double marginTop = 6.35, marginBottom = 6.35, marginLeft = 6.35, marginRight = 6.35;
    QString documentName = QStringLiteral("Report");
};

/// The whole layout. Band order in `bands` does not matter; the generator finds each kind.
struct Layout {
    QString name;
    PageSettings page;
    std::vector<Group> groups;
    std::vector<Band> bands;
};

/// Reads a layout from a JSON file (format in layout_format.md here). Image files named in it
/// are looked up relative to the layout file. Throws ReportError naming the file and the fault.
Layout loadLayout(const QString& path);
/// Same, from JSON text; `baseDir` resolves image files.
Layout parseLayout(const QByteArray& json, const QString& baseDir = {});

} // namespace korva::report

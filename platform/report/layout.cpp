// Reads report layouts from their JSON data files.
#include "platform/report/layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <initializer_list>

namespace korva::report {
namespace {

// Turns the JSON text of a report layout into a Layout and throws ReportError for content it
// refuses. loadLayout reads the file and passes its bytes and folder to parseLayout, which reads
// the page first, then the groups, then the bands, because component widths depend on the page and
// bands refer to groups by index. The Reader carries the source name for messages and the folder
// for pictures. Its value helpers share one rule: a missing or null key gives the fallback, and a
// value of the wrong type is an error.
struct Reader {
    QString source; // file name for messages
    QString baseDir;

    // Being noreturn lets choice() end in a call to it without returning a value.
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("Report layout %1: %2").arg(source, what));
    }

    /// Refuses a key the format does not know: a misspelt key would otherwise be ignored.
    void onlyKeys(const QJsonObject& o, std::initializer_list<const char*> known,
                  const QString& where) const {
        // The comparison is exact, so "Width" is refused where "width" is known.
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString key = it.key();
            if (std::none_of(known.begin(), known.end(),
                             [&](const char* k) { return key == QLatin1String(k); }))
                fail(QStringLiteral("unknown key \"%1\" in %2").arg(key, where));
        }
    }

    double number(const QJsonObject& o, const char* key, double fallback) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return fallback;
        // Numbers in quotes are refused, not converted: "12" as a string is an error.
        if (!v.isDouble())
            fail(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
        return v.toDouble();
    }

    QString text(const QJsonObject& o, const char* key, const QString& fallback = {}) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return fallback;
        // An empty string passes and is returned as it is; color() and choice() then treat it like
        // a missing key.
        if (!v.isString())
            fail(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
        return v.toString();
    }

    bool flag(const QJsonObject& o, const char* key, bool fallback) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return fallback;
        // 0 and 1 do not count as flags.
        if (!v.isBool())
            fail(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return v.toBool();
    }

    QColor color(const QJsonObject& o, const char* key, const QColor& fallback) const {
        const QString name = text(o, key);
        if (name.isEmpty())
            return fallback;
        // "none" gives an invalid colour, which the generator stores as 0, fully transparent. It
        // differs from leaving the key out, which gives the fallback, so an outline that defaults
        // to black can still be turned off.
        if (name == QLatin1String("none"))
            return {};
        const QColor c = QColor::fromString(name);
        if (!c.isValid())
            fail(QStringLiteral("\"%1\" is not a colour").arg(name));
        return c;
    }

    // The table's length is deduced from the array, so a new word needs just a new table row.
    // Words must match exactly, and an unknown one is an error instead of the fallback.
    template <typename E, std::size_t N>
    E choice(const QJsonObject& o, const char* key, const std::pair<const char*, E> (&table)[N],
             E fallback) const {
        const QString name = text(o, key);
        if (name.isEmpty())
            return fallback;
        for (const auto& [word, value] : table)
            if (name == QLatin1String(word))
                return value;
        fail(QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(key), name));
    }

    FontSpec font(const QJsonObject& o, const QString& owner) const {
        onlyKeys(o, {"family", "size", "bold", "italic"},
                 QStringLiteral("the font of component \"%1\"").arg(owner));
        FontSpec f;
        // Family and size fall back to what a default FontSpec holds, so a font object may set
        // just one of its keys.
        f.family = text(o, "family", f.family);
        f.size = number(o, "size", f.size);
        f.bold = flag(o, "bold", false);
        f.italic = flag(o, "italic", false);
        if (f.size <= 0)
            fail(QStringLiteral("font size must be positive"));
        return f;
    }

    // bandWidth is the page width between the margins; it serves as the basis for the default
    // length of a line.
    Component component(const QJsonObject& o, double bandWidth) const {
        static constexpr std::pair<const char*, ComponentKind> kinds[] = {
            {"label", ComponentKind::Label},
            {"dataText", ComponentKind::DataText},
            {"memo", ComponentKind::Memo},
            {"line", ComponentKind::Line},
            {"shape", ComponentKind::Shape},
            {"image", ComponentKind::Image},
            {"systemVariable", ComponentKind::SystemVariable}};
        static constexpr std::pair<const char*, Alignment> aligns[] = {
            {"left", Alignment::Left}, {"right", Alignment::Right}, {"center", Alignment::Center}};
        static constexpr std::pair<const char*, SystemVariableKind> variables[] = {
            {"printDateTime", SystemVariableKind::PrintDateTime},
            {"pageNumber", SystemVariableKind::PageNumber},
            {"pageNofM", SystemVariableKind::PageNofM}};

        Component c;
        // The name is read before the key check so that its message can say which component is
        // wrong.
        c.name = text(o, "name");
        // One list serves all component types, so a key that belongs to another type, such as
        // "fill" on a label, is accepted.
        onlyKeys(o, {"name",         "type",    "left",   "top",        "width",    "height",
                     "visible",      "font",    "color",  "alignment",  "autoSize", "caption",
                     "field",        "format",  "weight", "vertical",   "fill",     "outline",
                     "outlineColor", "stretch", "center", "keepAspect", "variable", "file"},
                 QStringLiteral("component \"%1\"").arg(c.name));
        // Needs its own test, because choice() would quietly turn a missing type into a label.
        if (!o.contains(QLatin1String("type")))
            fail(QStringLiteral("component \"%1\" has no type").arg(c.name));
        c.kind = choice(o, "type", kinds, ComponentKind::Label);
        c.left = number(o, "left", 0);
        c.top = number(o, "top", 0);
        const bool hasWidth = o.contains(QLatin1String("width"));
        // A line without a width runs to the right margin: in a band 190 wide, left 10 gives 180.
        // This needs c.left to be read first, and a left beyond the band gives a negative width
        // that the size check below refuses.
        c.width = number(o, "width", c.kind == ComponentKind::Line ? bandWidth - c.left : 0);
        c.height = number(o, "height", 0);
        c.visible = flag(o, "visible", true);
        if (o.contains(QLatin1String("font"))) {
            if (!o.value(QLatin1String("font")).isObject())
                fail(QStringLiteral("\"font\" of \"%1\" must be an object").arg(c.name));
            c.font = font(o.value(QLatin1String("font")).toObject(), c.name);
        }
        c.color = color(o, "color", Qt::black);
        c.alignment = choice(o, "alignment", aligns, Alignment::Left);
        const bool isText = c.kind == ComponentKind::Label || c.kind == ComponentKind::DataText ||
                            c.kind == ComponentKind::SystemVariable;
        // A text without a written width sizes itself to its content. A memo is not counted as
        // such a text, since it needs its width to wrap at.
        c.autoSize = flag(o, "autoSize", isText && !hasWidth);
        c.caption = text(o, "caption");
        c.field = text(o, "field");
        c.displayFormat = text(o, "format");
        c.weight = number(o, "weight", 0.75);
        c.vertical = flag(o, "vertical", false);
        c.fillColor = color(o, "fill", QColor());
        c.outline = flag(o, "outline", true);
        c.outlineColor = color(o, "outlineColor", Qt::black);
        c.stretch = flag(o, "stretch", false);
        c.center = flag(o, "center", false);
        c.keepAspect = flag(o, "keepAspect", true);
        c.variable = choice(o, "variable", variables, SystemVariableKind::PageNumber);
        const QString file = text(o, "file");
        if (!file.isEmpty()) {
            // A relative name is taken from the layout's folder, while an absolute one is used
            // unchanged. The picture is loaded now, so an unreadable file is reported before
            // generation starts.
            const QString path = QDir(baseDir).filePath(file);
            if (!c.picture.load(path))
                fail(QStringLiteral("cannot read the picture \"%1\"").arg(path));
        }
        // A memo may do without a field, as it then prints its caption.
        if (c.kind == ComponentKind::DataText && c.field.isEmpty())
            fail(QStringLiteral("data text \"%1\" names no field").arg(c.name));
        if (c.width < 0 || c.height < 0)
            fail(QStringLiteral("component \"%1\" has a negative size").arg(c.name));
        return c;
    }
};

} // namespace

Layout parseLayout(const QByteArray& json, const QString& baseDir) {
    // The "<text>" source is a marker that loadLayout replaces with the real path in messages.
    Reader r{QStringLiteral("<text>"), baseDir};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A syntax error leaves the document null, and the parser's own message is passed on.
    if (doc.isNull())
        r.fail(error.errorString());
    if (!doc.isObject())
        r.fail(QStringLiteral("the document must be an object"));
    const QJsonObject root = doc.object();
    r.onlyKeys(root, {"name", "page", "groups", "bands"}, QStringLiteral("the layout"));

    Layout layout;
    layout.name = r.text(root, "name");
    // A missing "page" gives an empty object, so the defaults below apply to each setting.
    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    r.onlyKeys(page, {"width", "height", "orientation", "margins", "documentName"},
               QStringLiteral("the page"));
    PageSettings& ps = layout.page;
    ps.width = r.number(page, "width", 210.0);
    ps.height = r.number(page, "height", 297.0);
    ps.landscape =
        r.text(page, "orientation", QStringLiteral("portrait")) == QLatin1String("landscape");
    // Orientation wins over the order of the two sizes. Landscape with 210 by 297 becomes 297 by
    // 210, and 297 by 210 without an orientation is turned upright; sizes that already agree stay
    // as they are.
    if (ps.landscape != (ps.width > ps.height))
        std::swap(ps.width, ps.height);
    const QJsonObject margins = page.value(QLatin1String("margins")).toObject();
    r.onlyKeys(margins, {"top", "bottom", "left", "right"}, QStringLiteral("the margins"));
    ps.marginTop = r.number(margins, "top", ps.marginTop);
    ps.marginBottom = r.number(margins, "bottom", ps.marginBottom);
    ps.marginLeft = r.number(margins, "left", ps.marginLeft);
    ps.marginRight = r.number(margins, "right", ps.marginRight);
    ps.documentName = r.text(page, "documentName", ps.documentName);
    // Checked after the swap, since the margins apply to the turned page. Equality is refused too,
    // which keeps bandWidth above zero.
    if (ps.width <= ps.marginLeft + ps.marginRight || ps.height <= ps.marginTop + ps.marginBottom)
        r.fail(QStringLiteral("the margins leave no room on the page"));
    const double bandWidth = ps.width - ps.marginLeft - ps.marginRight;

    // The order in the file is the nesting order, outermost first: the generator compares break
    // values in this order and closes the inner groups along with the outer one.
    for (const QJsonValue& g : root.value(QLatin1String("groups")).toArray()) {
        const QJsonObject o = g.toObject();
        Group group{r.text(o, "name"), r.text(o, "breakField")};
        r.onlyKeys(o, {"name", "breakField"}, QStringLiteral("group \"%1\"").arg(group.name));
        if (group.breakField.isEmpty())
            r.fail(QStringLiteral("group \"%1\" has no break field").arg(group.name));
        layout.groups.push_back(group);
    }

    static constexpr std::pair<const char*, BandKind> kinds[] = {
        {"pageHeader", BandKind::PageHeader}, {"groupHeader", BandKind::GroupHeader},
        {"detail", BandKind::Detail},         {"groupFooter", BandKind::GroupFooter},
        {"summary", BandKind::Summary},       {"pageFooter", BandKind::PageFooter}};
    // Must follow the groups, whose positions are looked up here by name.
    for (const QJsonValue& b : root.value(QLatin1String("bands")).toArray()) {
        const QJsonObject o = b.toObject();
        Band band;
        band.name = r.text(o, "name");
        r.onlyKeys(o, {"name", "kind", "height", "visible", "group", "components"},
                   QStringLiteral("band \"%1\"").arg(band.name));
        // A band without a kind is a detail band.
        band.kind = r.choice(o, "kind", kinds, BandKind::Detail);
        band.height = r.number(o, "height", 0);
        band.visible = r.flag(o, "visible", true);
        if (band.kind == BandKind::GroupHeader || band.kind == BandKind::GroupFooter) {
            const QString groupName = r.text(o, "group");
            // Stores the group's position, which the generator's findBand compares with its own
            // group index.
            for (std::size_t i = 0; i < layout.groups.size(); ++i)
                if (layout.groups[i].name == groupName)
                    band.group = static_cast<int>(i);
            // A group header or footer without a matching group is refused, as the generator could
            // not tell when to print it.
            if (band.group < 0)
                r.fail(QStringLiteral("band \"%1\" names an unknown group \"%2\"")
                           .arg(band.name, groupName));
        }
        // Components keep the file's order, and the generator lays them out in that order.
        for (const QJsonValue& c : o.value(QLatin1String("components")).toArray())
            band.components.push_back(r.component(c.toObject(), bandWidth));
        layout.bands.push_back(std::move(band));
    }
    return layout;
}

Layout loadLayout(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Report layout %1: cannot be read").arg(path));
    try {
        // The file's own folder becomes the base for its pictures, so a layout and its images can
        // be moved together.
        return parseLayout(file.readAll(), QFileInfo(path).absolutePath());
    } catch (const ReportError& e) {
        QString message = e.message();
        // Puts the path where parseLayout wrote its marker, so "Report layout <text>: ..." names
        // the file that failed.
        message.replace(QStringLiteral("<text>"), path);
        throw ReportError(message);
    }
}

} // namespace korva::report

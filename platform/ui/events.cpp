// Layout property names of the window events.
#include "platform/ui/events.h"

#include <array>
#include <utility>

namespace korva::ui {

namespace {
// Maps events to layout property names in one table that both lookups scan, so the two directions
// cannot disagree. A new event needs a row here and a larger array size; without a row its name
// comes back as an empty string.
constexpr std::array<std::pair<Event, const char*>, 11> kNames{{
    {Event::Create, "onCreate"},
    {Event::Show, "onShow"},
    {Event::Close, "onClose"},
    {Event::Click, "onClick"},
    {Event::DblClick, "onDblClick"},
    {Event::Change, "onChange"},
    {Event::Enter, "onEnter"},
    {Event::Exit, "onExit"},
    {Event::KeyDown, "onKeyDown"},
    {Event::KeyPress, "onKeyPress"},
    {Event::TitleClick, "onTitleClick"},
}};
} // namespace

const char* eventPropertyName(Event event) {
    for (const auto& [e, name] : kNames)
        if (e == event)
            return name;
    return "";
}

std::optional<Event> eventFromPropertyName(const QString& name) {
    // The comparison is exact and case-sensitive: "onClick" gives Event::Click, "onclick" gives
    // nothing.
    for (const auto& [e, n] : kNames)
        if (name == QLatin1String(n))
            return e;
    return std::nullopt;
}

} // namespace korva::ui

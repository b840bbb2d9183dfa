// The registry of database drivers and the parameter-list lookup.
#include "platform/data/driver.h"

#include "platform/data/database_error.h"
#include "platform/rtl/text.h"

#include <map>
#include <mutex>

namespace korva::data {

namespace {
// Keeps one process-wide table of engines, guarded by a mutex that registration and lookup both
// take, and turns a whole result into a cursor for engines that cannot stream. Names are
// upper-cased both when stored and when looked up, which is what makes them compare without regard
// to case. The parameter-list lookup stands apart and touches no shared state.
struct Registry {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<Driver>> drivers; // key: upper-case name
};
// Built on first use, so a driver may register from another unit's static initialization without
// depending on the order of units.
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

std::unique_ptr<DriverCursor> DriverConnection::openCursor(const QString& sql,
                                                           const std::vector<BoundParam>& params) {
    ResultSet result = execute(sql, params);
    if (!result.returnsRows)
        throw DatabaseError(QStringLiteral("The statement does not return a result set"));
    return std::make_unique<ResultCursor>(std::move(result));
}

bool ResultCursor::fetch(std::vector<rtl::Variant>& row) {
    if (next_ >= result_.rows.size())
        return false;
    // Handed over, not copied: what was read is freed as the reader goes.
    row = std::move(result_.rows[next_++]);
    return true;
}

void registerDriver(const QString& name, std::shared_ptr<Driver> driver) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.drivers[rtl::upperCase(name)] = std::move(driver);
}

std::shared_ptr<Driver> findDriver(const QString& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.drivers.find(rtl::upperCase(name));
    if (it == r.drivers.end())
        throw DatabaseError(QStringLiteral("Driver '%1' is not registered").arg(name));
    // The pointer is copied under the lock, so a driver in use outlives a later replacement under
    // its name.
    return it->second;
}

QString paramValue(const QStringList& params, const QString& name, bool* found) {
    for (const QString& line : params) {
        const auto eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (rtl::sameText(line.left(eq), name)) {
            if (found)
                *found = true;
            return line.mid(eq + 1);
        }
    }
    // `found` tells an absent name from a line such as "PASSWORD=", since both return empty text.
    if (found)
        *found = false;
    return {};
}

} // namespace korva::data

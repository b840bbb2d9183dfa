// The registry of server objects and set-up steps.
#include "suitedb/engine/server_catalog.h"

#include "suitedb/engine/server_session.h"

#include <map>
#include <variant>

namespace korva::suitedb {

// Keeps functions and procedures in one map under upper-case names, and set-up steps in a separate
// list that preserves their order. Because both kinds share the map, a procedure replaces a
// function of the same name. A lookup tries the exact key first, then looks for a single entry
// whose name ends with the given one; set-up plays the list on a session.
struct ServerCatalog::Data {
    std::map<QString, Entry> entries; // key: upper-case qualified name
    struct Step {
        QString name;
        std::variant<QString, SetupHook> body;
    };
    std::vector<Step> setup;
};

ServerCatalog::ServerCatalog() : d_(std::make_unique<Data>()) {}
// Defaulted here because deleting Data needs its full definition.
ServerCatalog::~ServerCatalog() = default;

ServerCatalog& ServerCatalog::instance() {
    static ServerCatalog catalog;
    return catalog;
}

void ServerCatalog::addFunction(const QString& qualifiedName, int arity, Function function) {
    Entry e;
    e.name = qualifiedName.trimmed().toUpper();
    e.arity = arity;
    e.function = std::move(function);
    // std::move is only a cast, so e.name is still whole when it serves as the key; the move
    // happens in the assignment.
    d_->entries[e.name] = std::move(e);
}

void ServerCatalog::addProcedure(const QString& qualifiedName, Procedure procedure) {
    Entry e;
    e.name = qualifiedName.trimmed().toUpper();
    e.isProcedure = true;
    e.procedure = std::move(procedure);
    d_->entries[e.name] = std::move(e);
}

void ServerCatalog::addSetupScript(const QString& name, const QString& oracleScript) {
    d_->setup.push_back({name, oracleScript});
}

void ServerCatalog::addSetupHook(const QString& name, SetupHook hook) {
    d_->setup.push_back({name, std::move(hook)});
}

void ServerCatalog::runSetup(ServerSession& session) const {
    // An exception from a step leaves the loop, so the later steps do not run.
    for (const auto& step : d_->setup) {
        if (const auto* script = std::get_if<QString>(&step.body))
            session.executeScript(*script);
        else
            std::get<SetupHook>(step.body)(session);
    }
}

std::vector<QString> ServerCatalog::names() const {
    std::vector<QString> out;
    for (const auto& [k, e] : d_->entries)
        out.push_back(k);
    return out;
}

const ServerCatalog::Entry* ServerCatalog::find(const QString& name) const {
    const QString key = name.toUpper();
    // Map nodes do not move, so the returned pointer stays valid while other names are added.
    if (auto it = d_->entries.find(key); it != d_->entries.end())
        return &it->second;
    if (!key.contains(u'.'))
        return nullptr; // a bare name reaches only an object registered bare
    const Entry* found = nullptr;
    // The leading dot makes the match start at a whole name part: ".PKG.F" fits "KORVA.PKG.F" but
    // not "KORVA.XPKG.F".
    const QString suffix = u'.' + key;
    for (const auto& [k, e] : d_->entries) {
        if (k.endsWith(suffix)) {
            if (found)
                return nullptr; // ambiguous
            found = &e;
        }
    }
    return found;
}

} // namespace korva::suitedb

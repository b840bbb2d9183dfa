// State that a server session keeps in memory for the suite's packages, as Oracle package state.
#pragma once

#include "platform/rtl/datetime.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace korva::suitedb {

class ServerSession;

/// One accounting inconsistency met by the online accounting interface.
struct PendingInconsistency {
    int codigoEmpresa = 0;
    rtl::DateTime data;
    qint64 chave = 0;
    QString especie;
    QString documento;
    QString descricaoErro;
};

/// Key of a remembered answer of the balance and cost functions.
struct FigureKey {
    int function;
    long long first, second; // material and warehouse or company
    long long day;           // Julian day of the limit
    friend bool operator==(const FigureKey&, const FigureKey&) = default;
};

struct FigureKeyHash {
    size_t operator()(const FigureKey& k) const noexcept {
        size_t h = static_cast<size_t>(k.function);
        for (long long part : {k.first, k.second, k.day})
            h = h * 1000003u ^ std::hash<long long>()(part);
        return h;
    }
};

/// Answers of the balance and cost functions, valid while the database stays as it was: a report
/// asks for the same opening balance on every row of a material.
struct FigureMemo {
    long long changes = -1;       // the connection's change count when filled
    unsigned int dataVersion = 0; // the database's version (other connections' commits)
    std::unordered_map<FigureKey, std::optional<double>, FigureKeyHash> values;
};

/// The last date text a balance or cost function parsed, with the date format it was read
/// under: a report passes the same date on every row.
struct ParsedDay {
    QString text;
    QString dateFormat;
    QDate day;
};

/// Package state of one server session, kept in the session's own data
/// (ServerSession::sessionData): it ends with the session and is not undone when a statement
/// fails, so what a failed call left here stays.
struct PackageState {
    std::vector<PendingInconsistency> pendingInconsistencies;
    FigureMemo figures;
    ParsedDay lastDay;
};

/// The package state of `session`, created on first use.
PackageState& packageState(ServerSession& session);

} // namespace korva::suitedb

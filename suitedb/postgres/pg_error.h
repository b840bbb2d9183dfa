// Server errors of the PostgreSQL back end, in the shape of Oracle's "ORA-nnnnn: text".
#pragma once

#include "platform/data/database_error.h"

#include <libpq-fe.h>

namespace korva::suitedb::postgres {

/// An error as the module knows them: message() is "ORA-nnnnn: text", nativeCode() the number.
/// The text never holds a password: statements sent to the server never carry one.
class PgError : public data::DatabaseError {
public:
    PgError(int code, const QString& text);
    int code() const noexcept { return nativeCode(); }
};

/// Oracle numbers the back end raises itself.
namespace ora {
inline constexpr int UniqueViolated = 1;
inline constexpr int ResourceBusy = 54;
inline constexpr int Deadlock = 60;
inline constexpr int InvalidStatement = 900;
inline constexpr int InvalidIdentifier = 904;
inline constexpr int InvalidArgumentCount = 909;
inline constexpr int NameInUse = 955;
inline constexpr int TableNotFound = 942;
inline constexpr int RecursiveSql = 604;
inline constexpr int LogonDenied = 1017;
inline constexpr int InsufficientPrivileges = 1031;
inline constexpr int CannotInsertNull = 1400;
inline constexpr int SingleRowSubquery = 1427;
inline constexpr int ValueTooLargeForPrecision = 1438;
inline constexpr int OuterJoinTwoTables = 1468;
inline constexpr int DivisorZero = 1476;
inline constexpr int OuterJoinInOr = 1719;
inline constexpr int InvalidNumber = 1722;
inline constexpr int InvalidDate = 1861;
inline constexpr int RoleNotGranted = 1924;
inline constexpr int RolePassword = 1979;
inline constexpr int SequenceNotFound = 2289;
inline constexpr int CheckViolated = 2290;
inline constexpr int ParentKeyNotFound = 2291;
inline constexpr int ChildRecordFound = 2292;
inline constexpr int Unimplemented = 3001;
inline constexpr int EndOfCommunication = 3113;
inline constexpr int CurrvalNotDefined = 8002;
inline constexpr int SerializeAccess = 8177;
inline constexpr int ValueTooLarge = 12899;
inline constexpr int ConnectIdentifier = 12154;
} // namespace ora

/// The Oracle error for a failed result: the SQLSTATE decides; an application error raised
/// by a server object with its own "ORA-nnnnn: text" keeps that text.
PgError errorOf(const PGresult* result);

/// The Oracle error for a connection that failed or was lost.
PgError connectionError(PGconn* connection, bool duringSession);

} // namespace korva::suitedb::postgres

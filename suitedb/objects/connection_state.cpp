// Package state per server session, kept in the session's own data slots.
#include "suitedb/objects/connection_state.h"

#include "suitedb/engine/server_session.h"

namespace korva::suitedb {

PackageState& packageState(ServerSession& session) {
    return session.sessionData<PackageState>("KORVA.PACKAGE_STATE");
}

} // namespace korva::suitedb

// Which failures to open the suite database are the run's, not the caller's input.
#include "apps/korva-report/run_failure.h"

#include "platform/data/database_error.h"
#include "suitedb/sql/oracle_errors.h"

namespace korva::batch {

bool isRunFailure(const std::exception& error) {
    const auto* database = dynamic_cast<const data::DatabaseError*>(&error);
    if (!database)
        return false;
    switch (database->nativeCode()) {
    case suitedb::OraError::UserCancel:
    case suitedb::OraError::EndOfCommunication:
        return true;
    default:
        return false;
    }
}

} // namespace korva::batch

// The catalogue's table, made from the same list as its names.
#include "suitedb/sql/oracle_errors.h"

#include <algorithm>
#include <iterator>

namespace korva::suitedb {

namespace {

// Expands the shared error list into a constant table that both functions read: oracleErrors hands
// out the whole of it and findOracleError searches it by number.
constexpr OracleErrorEntry entries[] = {
#define KORVA_ORACLE_ERROR_ENTRY(name, number, text) {number, #name, text},
    KORVA_ORACLE_ERRORS(KORVA_ORACLE_ERROR_ENTRY)
#undef KORVA_ORACLE_ERROR_ENTRY
};

} // namespace

std::span<const OracleErrorEntry> oracleErrors() {
    return entries;
}

// Searches from the front, because the entries follow the list and are not sorted by number (60,
// 8177, 1, ...). The pointer refers to the static table and stays valid; the caller must not free
// it.
const OracleErrorEntry* findOracleError(int number) {
    const auto found =
        std::find_if(std::begin(entries), std::end(entries),
                     [number](const OracleErrorEntry& e) { return e.number == number; });
    return found == std::end(entries) ? nullptr : found;
}

} // namespace korva::suitedb

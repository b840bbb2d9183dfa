// The parser's trees, refusals and error positions.
#include "suitedb/sql/parser.h"
#include "suitedb/sql/printer.h"

#include <gtest/gtest.h>

// Scripts cut into statements where Oracle's tools cut them.
#include "suitedb/sql/parser.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using korva::suitedb::sql::splitScript;

// Feeds whole scripts to splitScript and compares the list of statements that comes back. Each
// case holds a label, the script and the expected pieces, and the one test walks them all, so a
// further cutting rule is covered by adding a row. A piece keeps its closing semicolon and its
// comments, while the blanks between pieces and a line holding only a slash are left out.
struct ScriptCase {
    const char* what;
    const char* script;
    QStringList statements;
};

TEST(Scripts, EndAtSemicolonsOutsideTextsNamesCommentsAndBlocks) {
    const ScriptCase cases[] = {
        {"two statements",
         "SELECT 1 FROM dual; SELECT 2 FROM dual;",
         {"SELECT 1 FROM dual;", "SELECT 2 FROM dual;"}},
        {"the last without its ';'", "DELETE t;\nDELETE u", {"DELETE t;", "DELETE u"}},
        {"a ';' in a text, with a doubled quote",
         "INSERT INTO t VALUES ('a;''b;');",
         {"INSERT INTO t VALUES ('a;''b;');"}},
        {"a ';' in a quoted name", "SELECT 1 \"a;b\" FROM dual;", {"SELECT 1 \"a;b\" FROM dual;"}},
        {"comments keep their ';' and stay with the statement",
         "-- one; two\nSELECT 1 /* ; */ FROM dual;",
         {"-- one; two\nSELECT 1 /* ; */ FROM dual;"}},
        {"empty statements and comments alone are dropped", " ; ;\n-- only this\n", {}},
        {"a block ends after its END",
         "BEGIN p(1); q(2); END;\nSELECT 1 FROM dual;",
         {"BEGIN p(1); q(2); END;", "SELECT 1 FROM dual;"}},
        {"nested blocks and CASE inside a block",
         "DECLARE x NUMBER; BEGIN BEGIN x := CASE WHEN 1 = 1 THEN 1 END; END; p(x); END;\nDELETE "
         "t;",
         {"DECLARE x NUMBER; BEGIN BEGIN x := CASE WHEN 1 = 1 THEN 1 END; END; p(x); END;",
          "DELETE t;"}},
        {"END IF and END LOOP close no level",
         "BEGIN IF a THEN p; END IF; LOOP q; END LOOP; END;\nDELETE t;",
         {"BEGIN IF a THEN p; END IF; LOOP q; END LOOP; END;", "DELETE t;"}},
        {"a line holding only '/' ends a statement",
         "BEGIN p; END;\n/\nSELECT 1 FROM dual\n/\n",
         {"BEGIN p; END;", "SELECT 1 FROM dual"}},
        {"a '/' within a line is division", "SELECT 4 / 2 FROM dual;", {"SELECT 4 / 2 FROM dual;"}},
        {"an unterminated text runs to the end",
         "SELECT 'a; b FROM dual",
         {"SELECT 'a; b FROM dual"}},
    };
    for (const ScriptCase& c : cases) {
        // Puts the label into a failure's message, since all rows share the one expectation below.
        SCOPED_TRACE(c.what);
        // Comparing the lists as a whole also checks count and order, so a statement cut in two
        // fails even when its text is all there.
        EXPECT_EQ(splitScript(QString::fromUtf8(c.script)), c.statements);
    }
}

} // namespace

// The data module: session parameters, the own connection's set-up, company, settings,
// translations.
#include "platform/data/database_error.h"
#include "platform/rtl/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_message_service.h"
#include "session/data_module.h"
#include "session/environment.h"
#include "session/grid_translation.h"
#include "session/module_settings.h"
#include "session/routines.h"
#include "session/session_parameters.h"
#include "tests/module/suite_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace korva::test {
namespace {

// Checks the way from stored settings to a ready session: reading the settings file and the
// environment, opening the module's own connection, enabling the role, choosing the company and
// loading the grid texts. DataModuleTest prepares a private executable folder, an application with
// scripted messages and an empty statement record. This has to happen before a TDataModule_Library
// is built, because its construction already looks for the translation file and reports a faulty
// one. Modules made from testSettings() then connect to the shared suite database, while the
// settings and localizer tests work on temporary files alone.
ModuleSettings testSettings() {
    ModuleSettings settings;
    settings.serverName = suiteDatabasePath();
    settings.userName = QStringLiteral("demo");
    settings.password = QString::fromLatin1(userPassword);
    settings.rolePassword = QString::fromLatin1(rolePassword);
    return settings;
}

class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The module looks for the translation file in this folder, which is new and empty for
        // each test.
        moduleEnvironment().executableFolder = folder.path();
        app = std::make_unique<ui::Application>();
        auto scripted = std::make_unique<ui::ScriptedMessageService>();
        // Kept before the move, since the application takes over the service; the pointer is valid
        // only until TearDown resets app.
        messages = scripted.get();
        app->setMessageService(std::move(scripted));
        recordedStatements().clear();
    }
    void TearDown() override {
        // The environment is global, and the folder it names disappears with this fixture.
        moduleEnvironment() = {};
        app.reset();
    }
    // Must be called before the module is built, which is when the file is read.
    void writeTranslation(const QByteArray& content) {
        writeFile(folder.filePath(QStringLiteral("traducaodevexpress.ini")), content);
    }

    QTemporaryDir folder;
    std::unique_ptr<ui::Application> app;
    ui::ScriptedMessageService* messages = nullptr;
};

// A company that is absent or not a number falls back to 1. The set-up statements must be the same
// in every case, in the order role, formats, company; only the bound company changes.
TEST_F(DataModuleTest, AnOwnConnectionEnablesTheRoleSetsNlsAndTheDefaultCompany) {
    struct Case {
        const char* name;
        QStringList extra; // replaces DEFAULT COMPANY
        int company;
    };
    const Case cases[] = {
        {"stored", {QStringLiteral("DEFAULT COMPANY=1")}, 1},
        {"company 7", {QStringLiteral("DEFAULT COMPANY=7")}, 7},
        {"absent", {}, 1},
        {"not a number", {QStringLiteral("DEFAULT COMPANY=sete")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataModule_Library module(testSettings());
        QStringList params = module.Database1.params();
        // Any default already in the parameters is removed first, so the case's own line, or none
        // at all, decides the result.
        params.removeIf(
            [](const QString& l) { return l.startsWith(QLatin1String("DEFAULT COMPANY=")); });
        module.Database1.setParams(params + c.extra);
        recordedStatements().clear();
        module.Database1.open();
        ASSERT_EQ(recordedSql(), afterConnectStatements());
        // Statement 2 is the company call. The number is bound as a Double, though EmpresaAtual()
        // reports it as an Integer.
        EXPECT_EQ(recordedStatements()[2].params.at(0).value, rtl::Variant::fromDouble(c.company));
        EXPECT_EQ(EmpresaAtual(), rtl::Variant::fromInteger(c.company));
    }
}

// SET ROLE carries the password in its own text, so an error message quoting the statement would
// reveal it.
TEST_F(DataModuleTest, AWrongRolePasswordStopsTheSetUpAndIsNotShownInTheError) {
    ModuleSettings settings = testSettings();
    settings.rolePassword = QStringLiteral("palpite-errado");
    TDataModule_Library module(settings);
    try {
        module.Database1.open();
        FAIL() << "the role was enabled";
    } catch (const std::exception& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("palpite-errado")))
            << e.what();
    }
    EXPECT_TRUE(module.Database1.connected()) << "the connection stays open";
    // The recorder notes a statement before running it, so the failed SET ROLE itself is the one
    // counted.
    EXPECT_EQ(recordedSql().size(), 1) << "the statements after the failed one are skipped";
}

TEST_F(DataModuleTest, SetEmpresaChangesTheSessionsCompany) {
    TDataModule_Library module(testSettings());
    // The test does not open the connection first; SetEmpresa has to manage on a module that was
    // only constructed.
    module.SetEmpresa(7);
    EXPECT_EQ(EmpresaAtual(), rtl::Variant::fromInteger(7));
    // No company 99 exists, and the server's refusal must reach the caller instead of being
    // swallowed.
    EXPECT_THROW(module.SetEmpresa(99), data::DatabaseError);
}

// Rows whose name starts with exactly *BDE* become "name=value" lines ended by CR LF, sorted by
// n_value, and are removed from the table; other rows stay. Later markers are cut out as well, so
// *BDE*A*BDE*B with value v gives "AB=v". A NULL value leaves nothing after the equals sign.
TEST_F(DataModuleTest, SessionParametersAreReadInOrderAndConsumed) {
    struct Case {
        const char* name;
        std::vector<SessionRow> rows;
        const char* text;
        // The names still in the table after the call.
        QStringList left;
    };
    const Case cases[] = {
        {"no rows", {{"OUTRO", QStringLiteral("x"), 1}}, "", {QStringLiteral("OUTRO")}},
        {"marker and name",
         {{"*BDE*DEFAULT COMPANY", QStringLiteral("7"), 1}},
         "DEFAULT COMPANY=7\r\n",
         {}},
        {"marker twice", {{"*BDE*A*BDE*B", QStringLiteral("v"), 1}}, "AB=v\r\n", {}},
        {"character before the marker",
         {{"X*BDE*LANGUAGE", QStringLiteral("3"), 1}},
         "",
         {QStringLiteral("X*BDE*LANGUAGE")}},
        {"marker in other case",
         {{"*bde*LANGUAGE", QStringLiteral("3"), 1}},
         "",
         {QStringLiteral("*bde*LANGUAGE")}},
        {"null value", {{"*BDE*USER NAME", std::nullopt, 1}}, "USER NAME=\r\n", {}},
        {"n_value order",
         {{"*BDE*LANGUAGE", QStringLiteral("2"), 2}, {"*BDE*LANGUAGE", QStringLiteral("1"), 1}},
         "LANGUAGE=1\r\nLANGUAGE=2\r\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new connection for each case: rows deliberately left behind, such as OUTRO, must not
        // turn up in the next case's list. It is declared before dataBase so that it outlives the
        // borrowed handle.
        HostConnection host;
        data::Database dataBase;
        dataBase.setDatabaseName(QString::fromLatin1(databaseAlias));
        dataBase.setHandle(host.handle());
        host.leaveRows(c.rows);
        EXPECT_EQ(LeParametrosSessao(), QString::fromLatin1(c.text));
        EXPECT_EQ(host.rowNames(), c.left);
    }
}

// Only a value that cannot be read as a number falls back to 1: 0 and 9 are returned as they are,
// while 99999999999 does not fit an int and gives 1. Keys match in any case, and of two equal keys
// the first wins.
TEST(SessionParameterTest, LanguageAndCompanyFallBackToOne) {
    struct Case {
        QStringList params;
        int language;
        double company;
    };
    const Case cases[] = {
        {{QStringLiteral("LANGUAGE=3"), QStringLiteral("DEFAULT COMPANY=7")}, 3, 7},
        {{QStringLiteral("language=0")}, 0, 1},
        {{QStringLiteral("LANGUAGE=9")}, 9, 1},
        {{QStringLiteral("LANGUAGE=abc"), QStringLiteral("DEFAULT COMPANY=")}, 1, 1},
        {{QStringLiteral("LANGUAGE=99999999999")}, 1, 1},
        {{QStringLiteral("LANGUAGE")}, 1, 1},
        {{}, 1, 1},
        {{QStringLiteral("LANGUAGE=2"), QStringLiteral("LANGUAGE=3")}, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(languageParameter(c.params), c.language) << c.params.join(u'|').toStdString();
        EXPECT_EQ(defaultCompanyParameter(c.params), c.company)
            << c.params.join(u'|').toStdString();
    }
    // Splits text in the form LeParametrosSessao() returns: the last line end adds no empty entry,
    // but "B=" without a value is kept.
    EXPECT_EQ(parameterLines(QStringLiteral("A=1\r\nB=\r\n")),
              (QStringList{QStringLiteral("A=1"), QStringLiteral("B=")}));
    EXPECT_TRUE(parameterLines(QString()).isEmpty());
}

TEST_F(DataModuleTest, TheTranslationFileIsOptionalAndAFaultyOneIsReported) {
    {
        TDataModule_Library module(testSettings());
        EXPECT_FALSE(module.cxLocalizer.active()) << "missing file";
        EXPECT_TRUE(messages->messages().empty());
    }
    // With two languages present the module takes the second. Blanks around the key are dropped,
    // those after the equals sign belong to the value, hence the expected " Today".
    writeTranslation("; grid texts\n[Portuguese]\nDateNow=Hoje\n[English]\nDateNow = Today\n");
    {
        TDataModule_Library module(testSettings());
        EXPECT_TRUE(module.cxLocalizer.active());
        EXPECT_EQ(module.cxLocalizer.text(QStringLiteral("DateNow"), QStringLiteral("Now")),
                  QStringLiteral(" Today"));
        // A key missing from the file leaves the built-in text in place.
        EXPECT_EQ(module.cxLocalizer.text(QStringLiteral("Other"), QStringLiteral("Built-in")),
                  QStringLiteral("Built-in"));
    }
    writeTranslation("[Español]\nDateNow=Hoy\n");
    {
        TDataModule_Library module(testSettings());
        EXPECT_EQ(module.cxLocalizer.text(QStringLiteral("DateNow"), QStringLiteral("Now")),
                  QStringLiteral("Hoy"))
            << "a single language is used whatever the index";
    }
    // In turn: a line without an equals sign, a key before any section, no section at all, and a
    // section without a name.
    const char* faulty[] = {"[Portuguese]\nsem igual\n", "DateNow=Hoje\n", "; only a comment\n",
                            "[]\n"};
    for (const char* content : faulty) {
        SCOPED_TRACE(content);
        // The message service lives through the whole loop, so the record is emptied to count this
        // module's messages alone.
        messages->clearRecord();
        writeTranslation(content);
        TDataModule_Library module(testSettings());
        // A faulty file leaves the localizer unused and gives one error message, but must not stop
        // the module from being built.
        EXPECT_FALSE(module.cxLocalizer.active());
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->messages()[0].kind, ui::MessageKind::Error);
        EXPECT_TRUE(
            messages->messages()[0].text.contains(QStringLiteral("traducaodevexpress.ini")));
        EXPECT_EQ(module.Database1.databaseName(), QStringLiteral("Data_Base"))
            << "construction completed";
    }
}

// Values are not trimmed, unquoted or unescaped, since a password may contain any of these
// characters. Even a leading # is part of the value, because comments are recognised only at the
// start of a line.
TEST(ModuleSettingsTest, ValuesAreReadExactlyAsWritten) {
    struct Case {
        const char* name;
        QByteArray line; // written after "role_password="
        QString value;
    };
    const Case cases[] = {
        {"comma", "a,b", QStringLiteral("a,b")},
        {"semicolon", "a;b", QStringLiteral("a;b")},
        {"backslashes", "a\\b\\", QStringLiteral("a\\b\\")},
        {"quotes", "\"ab\"c\"", QStringLiteral("\"ab\"c\"")},
        {"at sign", "@ab", QStringLiteral("@ab")},
        {"blanks at the ends", "  a b\t ", QStringLiteral("  a b\t ")},
        {"equals sign", "a=b=", QStringLiteral("a=b=")},
        {"hash", "#a", QStringLiteral("#a")},
        {"accents", "senhá", QStringLiteral("senhá")},
        {"empty", "", QString()},
        {"everything", " ,;\\\"@ ", QStringLiteral(" ,;\\\"@ ")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korva_movimentacao.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last line may end in LF, in CR LF or with the file itself; neither a carriage return
        // nor a missing line end may change the value.
        for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n"), QByteArray()}) {
            // The same value is written in the middle and on the last line, so both positions are
            // tested in one load.
            writeFile(path, "; settings\r\n[connection]\nuser_name=modulo\npassword=" + c.line +
                                "\nrole_password=" + c.line + end);
            const ModuleSettings settings = ModuleSettings::load(path);
            EXPECT_EQ(settings.password, c.value);
            EXPECT_EQ(settings.rolePassword, c.value);
            EXPECT_EQ(settings.userName, QStringLiteral("modulo"));
        }
    }
}

TEST(ModuleSettingsTest, SectionsKeysAndComments) {
    // One key survives from all this. The byte order mark is skipped, keys outside the section do
    // not count, and the section name matches without regard to blanks or case. Comment lines may
    // be indented, a line without an equals sign is passed over, and the first role_password wins
    // over the second. The key is returned in lower case and trimmed.
    const QByteArray text = "\xEF\xBB\xBFrole_password=outside\n"
                            "[Outra]\nrole_password=other\n"
                            " [ CONNECTION ] \n"
                            "; role_password=comment\n"
                            "  # role_password=comment\n"
                            "no equals sign\n"
                            " Role_Password =first\n"
                            "role_password=second\n"
                            "[outra]\npassword=other\n";
    const QHash<QString, QString> values = readIniSection(text, QStringLiteral("connection"));
    EXPECT_EQ(values.size(), 1);
    EXPECT_EQ(values.value(QStringLiteral("role_password")), QStringLiteral("first"));
    EXPECT_TRUE(readIniSection(text, QStringLiteral("nada")).isEmpty());
}

TEST(ModuleSettingsTest, TheEnvironmentOverridesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korva_movimentacao.ini"));
    writeFile(path, "[connection]\nserver_name=/srv/suite.db\nuser_name=modulo\npassword=p1\n"
                    "role_password=r1\n");
    const ModuleSettings fromFile = ModuleSettings::load(path);
    EXPECT_EQ(fromFile.serverName, QStringLiteral("/srv/suite.db"));
    EXPECT_EQ(fromFile.userName, QStringLiteral("modulo"));
    EXPECT_EQ(fromFile.password, QStringLiteral("p1"));
    EXPECT_EQ(fromFile.rolePassword, QStringLiteral("r1"));

    qputenv("KORVA_USER_NAME", "outro");
    // Set but empty still counts as set: the file's r1 must give way to an empty password.
    qputenv("KORVA_ROLE_PASSWORD", "");
    const ModuleSettings overridden = ModuleSettings::load(path);
    // Removed straight after the load, because the variables would otherwise apply to every later
    // load in this process.
    qunsetenv("KORVA_USER_NAME");
    qunsetenv("KORVA_ROLE_PASSWORD");
    EXPECT_EQ(overridden.userName, QStringLiteral("outro"));
    EXPECT_EQ(overridden.rolePassword, QString());
    EXPECT_EQ(overridden.password, QStringLiteral("p1"));

    // A missing file is no error; the values are simply empty.
    EXPECT_EQ(ModuleSettings::load(dir.filePath(QStringLiteral("nada.ini"))).serverName, QString());
}

// Only a plain file of a settings file's size is read: a link to a device or a named pipe is
// refused at once, naming the file, instead of filling the memory or waiting forever.
TEST(ModuleSettingsTest, OnlyARegularFileOfSaneSizeIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korva_movimentacao.ini"));
    const QString regular = dir.filePath(QStringLiteral("regular.ini"));
    writeFile(regular, "[connection]\nuser_name=modulo\n");
    struct Case {
        const char* what;
        // Creates the entry at path and tells whether that worked, so a failed preparation is not
        // mistaken for a refusal.
        std::function<bool()> make;
        bool read;
    };
    const Case cases[] = {
        {"a link to /dev/zero", [&] { return QFile::link(QStringLiteral("/dev/zero"), path); },
         false},
        {"a named pipe", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         false},
        {"a folder", [&] { return QDir().mkdir(path); }, false},
        {"larger than 1 MiB",
         [&] {
             // The two settings lines take 30 bytes, so with the padding the file has 1,048,606
             // bytes, 30 over the limit. The semicolons form a comment line and do not affect the
             // values.
             writeFile(path, "[connection]\nuser_name=modulo\n" + QByteArray(1 << 20, ';'));
             return true;
         },
         false},
        {"1 MiB",
         [&] {
             // Cut to exactly 1,048,576 bytes: the limit itself is still allowed.
             writeFile(
                 path,
                 ("[connection]\nuser_name=modulo\n" + QByteArray(1 << 20, ';')).left(1 << 20));
             return true;
         },
         true},
        {"a link to a plain file", [&] { return QFile::link(regular, path); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the entry of the case before: remove takes files, links and pipes, rmdir the
        // folder, and whichever does not apply fails without harm. Removing a link leaves its
        // target, so regular.ini stays for the last case.
        QFile::remove(path);
        QDir().rmdir(path);
        ASSERT_TRUE(c.make());
        if (c.read) {
            EXPECT_EQ(ModuleSettings::load(path).userName, QStringLiteral("modulo"));
            continue;
        }
        try {
            ModuleSettings::load(path);
            ADD_FAILURE() << "read";
        } catch (const rtl::Error& e) {
            EXPECT_TRUE(e.message().contains(path)) << qPrintable(e.message());
        }
    }
}

// The grid's translation file is read by the same rule: a named pipe or a device in its place
// is refused at once, naming the file, and start-up goes on without it.
TEST(GridLocalizerTest, OnlyARegularFileIsRead) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.ini"));
    const QString device = dir.filePath(QStringLiteral("device.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    for (const QString& path : {pipe, device}) {
        // Used directly, the localizer throws; it is the data module that turns such an error into
        // a message.
        GridLocalizer localizer;
        try {
            localizer.loadFromFile(path);
            ADD_FAILURE() << "read " << qPrintable(path);
        } catch (const rtl::Error& e) {
            EXPECT_TRUE(e.message().contains(path)) << qPrintable(e.message());
        }
    }
}

} // namespace
} // namespace korva::test

// The kavdb tool on every engine: creating the schema, the demo data, generated data, and its
// refusals; and the three engines' schemas compared column by column.

#include "DatabaseConnection.h"
#include "ProgramRun.h"
#include "ScratchDatabase.h"

#include <map>
#include <memory>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using Engine = ScratchDatabase::Engine;
Q_DECLARE_METATYPE(Engine)

namespace {

ProgramRun kavdb(const QStringList& args)
{
    return runProgram(QStringLiteral("kavdb"), args);
}

// Column types as one word per kind, with the text width: the same on every engine.
QString family(const QString& type, int length)
{
    const QString t = type.toLower();
    if (t.contains("char"))
        return QStringLiteral("text(%1)").arg(length);
    if (t.contains("int"))
        return QStringLiteral("integer");
    if (t.contains("numeric"))
        return QStringLiteral("numeric");
    if (t.contains("double"))
        return QStringLiteral("double");
    if (t.contains("timestamp"))
        return QStringLiteral("timestamp");
    if (t.contains("date"))
        return QStringLiteral("date");
    return QStringLiteral("unknown ") + t;
}

// "TABLE.COLUMN family" for every column of the database's own tables, sorted.
QStringList catalogue(QSqlDatabase db)
{
    QStringList columns;
    QSqlQuery query(db);
    const QString driver = db.driverName();
    if (driver == "QSQLITE") {
        QStringList tables = db.tables();
        for (const QString& table : tables) {
            query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            while (query.next()) {
                const QString type = query.value(2).toString();
                const QRegularExpressionMatch width = QRegularExpression("\\((\\d+)").match(type);
                columns << table.toUpper() + "." + query.value(1).toString().toUpper() + " " +
                               family(type, width.hasMatch() ? width.captured(1).toInt() : 0);
            }
        }
    } else if (driver == "QPSQL") {
        query.exec("SELECT table_name, column_name, data_type, character_maximum_length FROM "
                   "information_schema.columns "
                   "WHERE table_schema = 'public'");
        while (query.next())
            columns << query.value(0).toString().toUpper() + "." + query.value(1).toString().toUpper() + " " +
                           family(query.value(2).toString(), query.value(3).toInt());
    } else {
        // Firebird field types: 7 smallint, 8 integer, 16 bigint (numeric when scaled), 27 double,
        // 12 date, 35 timestamp, 37 varchar, 14 char.
        query.exec("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                   "F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_SCALE FROM RDB$RELATION_FIELDS RF "
                   "JOIN RDB$FIELDS F ON RF.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME "
                   "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                   "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0");
        const std::map<int, QString> names = {{7, "smallint"}, {8, "integer"}, {16, "bigint"},
                                              {27, "double"},  {12, "date"},   {35, "timestamp"},
                                              {37, "varchar"}, {14, "char"}};
        while (query.next()) {
            const auto name = names.find(query.value(2).toInt());
            QString type = name == names.end() ? QString::number(query.value(2).toInt()) : name->second;
            if (query.value(4).toInt() < 0)
                type = "numeric";
            columns << query.value(0).toString() + "." + query.value(1).toString() + " " +
                           family(type, query.value(3).toInt());
        }
    }
    columns.sort();
    return columns;
}

// "TABLE.COLUMN" as docs/schema.md lists them in its tables.
QStringList documentedColumns()
{
    QFile file(QStringLiteral(KAV_SOURCE_DIR "/docs/schema.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QStringList typeWords = {"INTEGER", "NUMERIC",   "DOUBLE", "PRECISION",
                                          "DATE",    "TIMESTAMP", "NULL"};
    static const QRegularExpression row(QStringLiteral("^\\| ([A-Z]+) \\| (.*) \\|$"));
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\([^)]*[a-z][^)]*\\)"));
    static const QRegularExpression column(QStringLiteral("\\b([A-Z][A-Z0-9]{3,})\\b"));
    QStringList columns;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch() || match.captured(1) == "Table")
            continue;
        QString cell = match.captured(2);
        cell.remove(quoted);
        for (auto it = column.globalMatch(cell); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (!typeWords.contains(name))
                columns << match.captured(1) + "." + name;
        }
    }
    columns.sort();
    return columns;
}

QVariant scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return QStringLiteral("failed: ") + query.lastError().text();
    return query.value(0);
}

} // namespace

class TstKavdb : public QObject
{
    Q_OBJECT

    std::map<Engine, std::unique_ptr<ScratchDatabase>> m_databases;
    QTemporaryDir m_dir;

    static QString connectionOf(Engine engine) { return "kavdb-" + ScratchDatabase::engineName(engine); }
    QSqlDatabase open(Engine engine)
    {
        return Kav::DatabaseConnection::open(m_databases[engine]->url(), connectionOf(engine));
    }
    static void addEngineRows()
    {
        QTest::addColumn<Engine>("engine");
        for (Engine engine : ScratchDatabase::engines())
            QTest::addRow("%s", qPrintable(ScratchDatabase::engineName(engine))) << engine;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(KAV_BINARY_DIR "/bin/kavdb"), "build the kavdb target first");
        for (Engine engine : ScratchDatabase::engines())
            m_databases[engine] = std::make_unique<ScratchDatabase>(engine, QStringLiteral("kavdb"));
    }
    void cleanupTestCase()
    {
        for (Engine engine : ScratchDatabase::engines())
            Kav::DatabaseConnection::close(connectionOf(engine));
        m_databases.clear();
    }

    void createRefusesAnExistingSchemaUnlessReplaced_data() { addEngineRows(); }
    void createRefusesAnExistingSchemaUnlessReplaced()
    {
        QFETCH(Engine, engine);
        KAV_REQUIRE_DATABASE(*m_databases[engine]);
        const QString url = m_databases[engine]->url();
        ProgramRun run = kavdb({"create", url});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        run = kavdb({"create", url});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("already has the schema") && run.err.contains("--replace"),
                 qPrintable(run.err));
        run = kavdb({"create", url, "--replace"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    }

    void schemasAreTheSameOnEveryEngine()
    {
        QStringList reference;
        for (Engine engine : ScratchDatabase::engines()) {
            KAV_REQUIRE_DATABASE(*m_databases[engine]);
            const QStringList columns = catalogue(open(engine));
            Kav::DatabaseConnection::close(connectionOf(engine));
            QVERIFY2(!columns.isEmpty(), qPrintable(ScratchDatabase::engineName(engine)));
            if (reference.isEmpty())
                reference = columns;
            else
                QCOMPARE(columns, reference);
        }
        QStringList names;
        for (const QString& column : reference)
            names << column.section(' ', 0, 0);
        QCOMPARE(names, documentedColumns());
    }

    void demoDataCoversTheScreensCases_data() { addEngineRows(); }
    void demoDataCoversTheScreensCases()
    {
        QFETCH(Engine, engine);
        KAV_REQUIRE_DATABASE(*m_databases[engine]);
        const QString url = m_databases[engine]->url();
        ProgramRun run = kavdb({"create", url, "--replace"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        run = kavdb({"demo", url});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        run = kavdb({"demo", url});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("already has data"), qPrintable(run.err));

        int items = 0;
        {
            QSqlDatabase db = open(engine);
            const auto count = [&](const QString& sql) { return scalar(db, sql).toInt(); };
            QCOMPARE(count("SELECT COUNT(*) FROM FILIAL WHERE IDMATRIZ = 'S'"), 1);
            QVERIFY(count("SELECT COUNT(*) FROM FILIAL WHERE CDFILCENTZVE = '0010'") >= 3);
            QVERIFY(count("SELECT COUNT(*) FROM FILIAL WHERE CDFILCENTZVE = '0020'") >= 3);
            QVERIFY(count("SELECT COUNT(*) FROM FILIAL WHERE IDFILCENTZVE = 'N' AND IDMATRIZ = 'N' "
                          "AND CDFILCENTZVE IS NULL") >= 1);
            QVERIFY(count("SELECT COUNT(*) FROM TIPOCARD WHERE IDTPCARDATIV = 'N'") >= 1);
            QVERIFY(
                count("SELECT COUNT(*) FROM TIPOCARD WHERE CDFILCENTZVE = '0010' AND IDTPCARDATIV = 'S'") >=
                2);
            QVERIFY(count("SELECT COUNT(*) FROM FILITIPOCARD WHERE IDTCARATFILI = 'N'") >= 1);
            QCOMPARE(count("SELECT COUNT(*) FROM SERVFILI WHERE NMSERVICO NOT IN "
                           "('Desjejum', 'Lanche da manhã', 'Almoço', 'Lanche da tarde', 'Jantar')"),
                     0);
            QCOMPARE(count("SELECT COUNT(DISTINCT NMSERVICO) FROM SERVFILI"), 5);
            // A link names a school of that central, and a menu type of it.
            QCOMPARE(
                count("SELECT COUNT(*) FROM FILITIPOCARD L WHERE NOT EXISTS (SELECT 1 FROM FILIAL F WHERE "
                      "F.CDFILIAL = L.CDFILIAL AND F.CDFILCENTZVE = L.CDFILCENTZVE) OR NOT EXISTS (SELECT 1 "
                      "FROM "
                      "TIPOCARD T WHERE T.CDFILCENTZVE = L.CDFILCENTZVE AND T.CDTIPOCARD = L.CDTIPOCARD)"),
                0);
            // Twelve monthly menus for every active menu type, none for an inactive one.
            QCOMPARE(count("SELECT COUNT(*) FROM CARDZVE"),
                     12 * count("SELECT COUNT(*) FROM TIPOCARD WHERE "
                                "IDTPCARDATIV = 'S' AND CDFILCENTZVE IN "
                                "(SELECT CDFILCENTZVE FROM CARDZVE)"));
            QCOMPARE(
                count("SELECT COUNT(*) FROM CARDZVE C JOIN TIPOCARD T ON T.CDFILCENTZVE = C.CDFILCENTZVE AND "
                      "T.CDTIPOCARD = C.CDTIPOCARD WHERE T.IDTPCARDATIV = 'N'"),
                0);
            // Menu items: inside their period, a service of the menu type, a dish the central may serve.
            QVERIFY(count("SELECT COUNT(*) FROM ITCARDZVE") > 1000);
            QVERIFY(count("SELECT COUNT(*) FROM ITCARDZVE WHERE IDOPCAO = 'S'") > 0);
            QCOMPARE(
                count(
                    "SELECT COUNT(*) FROM ITCARDZVE I JOIN CARDZVE C ON C.CDFILCENTZVE = I.CDFILCENTZVE AND "
                    "C.CDTIPOCARD = I.CDTIPOCARD AND C.NRCARDZVE = I.NRCARDZVE WHERE I.DTCARDAPIO < "
                    "C.DTINICARDZVE "
                    "OR I.DTCARDAPIO > C.DTFINCARDZVE"),
                0);
            QCOMPARE(
                count("SELECT COUNT(*) FROM ITCARDZVE I WHERE NOT EXISTS (SELECT 1 FROM SERVFILI S WHERE "
                      "S.CDFILIAL = I.CDFILCENTZVE AND S.CDTIPOCARD = I.CDTIPOCARD AND S.CDSERVFILI = "
                      "I.CDSERVFILI)"),
                0);
            QCOMPARE(count("SELECT COUNT(*) FROM ITCARDZVE I WHERE NOT EXISTS (SELECT 1 FROM PRATO P WHERE "
                           "P.CDPRATO = I.CDPRATO AND P.CDFILAUXPRAT = I.CDFILAUXPRAT AND P.CDNVPRATO = 3) "
                           "OR (I.CDFILAUXPRAT <> 'P' AND I.CDFILAUXPRAT <> I.CDFILCENTZVE)"),
                     0);
            // Dishes: shared and a central's own; every recipe food is in the food table.
            QVERIFY(count("SELECT COUNT(*) FROM PRATO WHERE CDFILAUXPRAT = 'P' AND CDNVPRATO = 3") >= 24);
            QVERIFY(count("SELECT COUNT(*) FROM PRATO WHERE CDFILAUXPRAT = '0010'") >= 1);
            QCOMPARE(count("SELECT COUNT(*) FROM FICHATEC R WHERE NOT EXISTS (SELECT 1 FROM ALIMENTO A WHERE "
                           "A.CDALIMENTO = R.CDALIMENTO)"),
                     0);
            QCOMPARE(count("SELECT COUNT(*) FROM PRATO P WHERE P.CDNVPRATO = 3 AND NOT EXISTS (SELECT 1 FROM "
                           "FICHATEC R "
                           "WHERE R.CDPRATO = P.CDPRATO AND R.CDFILAUXPRAT = P.CDFILAUXPRAT)"),
                     0);
            // Parameters the screen and the server read.
            QCOMPARE(scalar(db, "SELECT CDCALORIAS FROM PARAMGERAL").toString(), QString("001"));
            QCOMPARE(scalar(db, "SELECT NRNIVEIS FROM PICTURE WHERE CDPICTURE = 1").toInt(), 3);
            QCOMPARE(
                scalar(db, "SELECT VRNUTRIENTE FROM COMPALIM WHERE CDALIMENTO = 1 AND CDNUTRIENTE = '001'")
                    .toDouble(),
                124.0);
            QCOMPARE(scalar(db, "SELECT VRFATORPROT FROM GRUPOALIM WHERE CDGRUPOALIM = 6").toDouble(), 0.7);
            items = count("SELECT COUNT(*) FROM ITCARDZVE");
        }
        Kav::DatabaseConnection::close(connectionOf(engine));

        run = kavdb({"demo", url, "--replace"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(scalar(open(engine), "SELECT COUNT(*) FROM ITCARDZVE").toInt(), items);
        Kav::DatabaseConnection::close(connectionOf(engine));
    }

    // Each demo menu type's share fits its meals a day; a menu type's reference is set only to a
    // set, age band and share the reference data holds, and a share that does not fit is said.
    void menuTypeReferencesAreListedAndSetOnlyToWhatExists_data() { addEngineRows(); }
    void menuTypeReferencesAreListedAndSetOnlyToWhatExists()
    {
        QFETCH(Engine, engine);
        KAV_REQUIRE_DATABASE(*m_databases[engine]);
        const QString url = m_databases[engine]->url();
        ProgramRun run = kavdb({"create", url, "--replace"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        run = kavdb({"demo", url});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        run = kavdb({"menu-types", url});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList lines = run.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 7);
        QVERIFY2(!run.out.contains("DOES NOT FIT"), qPrintable(run.out));
        QVERIFY2(
            lines.contains("0010/0000000003 \"Ensino fundamental\": set EXEMPLO \"Exemplo (não oficial)\","
                           " age band 6-10, share 30%; 3 service(s) a day: fits (Res. CD/FNDE nº 6/2020,"
                           " Art. 18 assumes 2 ou mais refeições por dia)"),
            qPrintable(run.out));
        QVERIFY2(run.out.contains("0010/0000000001 \"Creche (0 a 3 anos)\": set EXEMPLO") &&
                     run.out.contains("share 70%; 4 service(s) a day: fits"),
                 qPrintable(run.out));
        QVERIFY2(
            lines.contains("0020/0000000002 \"Educação de jovens e adultos\": no reference set; 2 service(s)"
                           " a day"),
            qPrintable(run.out));

        const auto stored = [&] {
            const QString row =
                scalar(open(engine), "SELECT CDCONJREF || '|' || CDFAIXAETAR || '|' || CAST(PCCOBERTURA AS"
                                     " INTEGER) FROM TIPOCARD WHERE CDFILCENTZVE = '0010'"
                                     " AND CDTIPOCARD = '0000000003'")
                    .toString();
            Kav::DatabaseConnection::close(connectionOf(engine));
            return row;
        };
        const QString before = stored();
        QCOMPARE(before, QString("EXEMPLO|6-10|30"));
        const QList<std::pair<QStringList, QString>> refused = {
            {{"0010", "0000000099", "EXEMPLO", "6-10", "30"},
             "Menu type 0000000099 of central 0010 does not exist"},
            {{"0010", "0000000003", "PNAE2020", "6-10", "30"}, "Reference set \"PNAE2020\" does not exist"},
            {{"0010", "0000000003", "EXEMPLO", "11-15", "30"}, "Age band \"11-15\" does not exist"},
            {{"0010", "0000000003", "EXEMPLO", "6-10", "25"}, "holds no value for a share of 25%"},
            {{"0010", "0000000003", "EXEMPLO", "6-10", "trinta"}, "is not a number"},
            {{"0010", "0000000003", "EXEMPLO", "6-10", "0"}, "above 0 and at most 100"},
        };
        for (const auto& [args, message] : refused) {
            run = kavdb(QStringList{"set-menu-reference", url} + args);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(message), qPrintable(args.join(' ') + ": " + run.err));
        }
        QCOMPARE(stored(), before);

        // The one-meal share is held (the sodium maximum of one meal): stored, and said not to fit.
        run = kavdb({"set-menu-reference", url, "0010", "0000000003", "EXEMPLO", "6-10", "20"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(
            run.out.contains("share 20%; 3 service(s) a day: DOES NOT FIT (Res. CD/FNDE nº 6/2020, Art. 18:"
                             " 20% assumes 1 refeição por dia)"),
            qPrintable(run.out));
        QCOMPARE(stored(), QString("EXEMPLO|6-10|20"));
    }

    void generatedDataIsTheSameForTheSameSeed_data() { addEngineRows(); }
    void generatedDataIsTheSameForTheSameSeed()
    {
        QFETCH(Engine, engine);
        KAV_REQUIRE_DATABASE(*m_databases[engine]);
        const auto digest = [](QSqlDatabase db) {
            QSqlQuery query(db);
            query.exec(
                "SELECT CDFILCENTZVE, CDTIPOCARD, NRCARDZVE, NRSEQITEM, CDPRATO, CDFILAUXPRAT, IDOPCAO "
                "FROM ITCARDZVE ORDER BY 1, 2, 3, 4");
            QCryptographicHash hash(QCryptographicHash::Sha1);
            while (query.next())
                for (int i = 0; i < 7; ++i)
                    hash.addData(query.value(i).toString().toUtf8() + '|');
            return hash.result().toHex();
        };
        const QString reference = "sqlite://" + m_dir.filePath("generated.db");
        if (!QFile::exists(m_dir.filePath("generated.db"))) {
            QCOMPARE(kavdb({"create", reference}).exitCode, 0);
            ProgramRun run =
                kavdb({"generate", reference, "--centrals", "2", "--years", "1", "--seed", "42"});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        }
        const QByteArray expected = digest(Kav::DatabaseConnection::open(reference, "generated-reference"));
        Kav::DatabaseConnection::close("generated-reference");

        const QString url = m_databases[engine]->url();
        QCOMPARE(kavdb({"create", url, "--replace"}).exitCode, 0);
        ProgramRun run = kavdb({"generate", url, "--centrals", "2", "--years", "1", "--seed", "42"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains("18 branches"));
        QCOMPARE(digest(open(engine)), expected);
        Kav::DatabaseConnection::close(connectionOf(engine));

        run = kavdb({"generate", url, "--centrals", "2", "--years", "1", "--seed", "43"});
        QCOMPARE(run.exitCode, 1); // data already there
        run = kavdb({"generate", url, "--centrals", "2", "--years", "1", "--seed", "43", "--replace"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(digest(open(engine)) != expected);
        Kav::DatabaseConnection::close(connectionOf(engine));
    }

    void refusalsAreClearAndNonZero_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString missing = "sqlite://" + QDir::tempPath() + "/kav-no-such-dir/x.db";
        QTest::addRow("no command") << QStringList{} << 2 << "usage";
        QTest::addRow("unknown command")
            << QStringList{"drop", "sqlite:///tmp/x.db"} << 2 << "unknown command";
        QTest::addRow("missing argument")
            << QStringList{"import-references", "sqlite:///tmp/x.db"} << 2 << "expected 2";
        QTest::addRow("one argument too many")
            << QStringList{"import-taco", "sqlite:///tmp/x.db", "a", "b"} << 2 << "expected 1 to 2";
        QTest::addRow("bad URL") << QStringList{"create", "mysql://u:p@h/db"} << 1 << "unknown engine";
        QTest::addRow("bad port") << QStringList{"create", "postgresql://u:p@h:porta/db"} << 1 << "bad port";
        QTest::addRow("unreachable server")
            << QStringList{"create", "postgresql://kav:kav@127.0.0.1:1/kavtest"} << 1
            << "Cannot open the database";
        QTest::addRow("demo into a missing file") << QStringList{"demo", missing} << 1 << "does not exist";
        QTest::addRow("upgrade a missing file") << QStringList{"upgrade", missing} << 1 << "does not exist";
        QTest::addRow("create in a missing folder") << QStringList{"create", missing} << 1 << "Cannot open";
        QTest::addRow("generate without sizes")
            << QStringList{"generate", "sqlite:///tmp/x.db"} << 1 << "--centrals is required";
        QTest::addRow("generate with a bad size")
            << QStringList{"generate", "sqlite:///tmp/x.db", "--centrals", "dois", "--years", "1"} << 1
            << "whole number";
    }
    void refusalsAreClearAndNonZero()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const ProgramRun run = kavdb(args);
        QTEST(run.exitCode, "exitCode");
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    // The table comes with the program: the build stages it where an installed copy has it.
    void importTacoWithoutFolderTakesTheTableThatComesWithIt()
    {
        const QString url = "sqlite://" + m_dir.filePath("taco.db");
        ProgramRun run = kavdb({"create", url});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        run = kavdb({"import-taco", url});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains("Imported 597 foods in 15 groups"), qPrintable(run.out));
    }

    void demoNeedsTheSchema()
    {
        const QString url = "sqlite://" + m_dir.filePath("empty.db");
        QFile(m_dir.filePath("empty.db")).open(QIODevice::WriteOnly); // an empty file, no tables
        const ProgramRun run = kavdb({"demo", url});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("kavdb create"), qPrintable(run.err));
    }
};

QTEST_MAIN(TstKavdb)
#include "tst_kavdb.moc"

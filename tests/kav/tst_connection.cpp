// Database URLs, opening connections from them, the shared connection, and the SQLite dialect
// functions every connection gets.

#include "ClientCoreContext.h"
#include "DatabaseConnection.h"
#include "DatabaseUrl.h"
#include "dtmDBGeral.h"
#include "KavException.h"
#include "SqlDialect.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using Kav::DatabaseUrl;

class TstConnection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dbPath() const { return m_dir.filePath("conn.db"); }

    QVariant scalar(const QString& connection, const QString& sql, const QVariant& p = QVariant(),
                    bool bind = false)
    {
        QSqlQuery query(QSqlDatabase::database(connection, false));
        if (!query.prepare(sql))
            return QStringLiteral("prepare failed");
        if (bind)
            query.bindValue(0, p);
        if (!query.exec() || !query.next())
            return QStringLiteral("no row");
        return query.value(0);
    }

private slots:
    void validUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        using E = DatabaseUrl::Engine;
        QTest::addRow("sqlite absolute") << "sqlite:///var/kav/demo.db" << int(E::SQLite) << ""
                                         << ""
                                         << "" << -1 << "/var/kav/demo.db";
        QTest::addRow("sqlite relative") << "sqlite://var/demo.db" << int(E::SQLite) << ""
                                         << ""
                                         << "" << -1 << "var/demo.db";
        QTest::addRow("postgresql") << "postgresql://kav:s3nha@db.local:5433/merenda" << int(E::PostgreSQL)
                                    << "kav"
                                    << "s3nha"
                                    << "db.local" << 5433 << "merenda";
        QTest::addRow("postgres alias without port")
            << "postgres://kav@10.0.0.1/merenda" << int(E::PostgreSQL) << "kav"
            << ""
            << "10.0.0.1" << -1 << "merenda";
        QTest::addRow("encoded password with @ and :")
            << "postgresql://kav:a%40b%3Ac@h:1/d" << int(E::PostgreSQL) << "kav"
            << "a@b:c"
            << "h" << 1 << "d";
        QTest::addRow("firebird absolute file")
            << "firebird://SYSDBA:masterkey@localhost:3050//var/lib/kav/zve.fdb" << int(E::Firebird)
            << "SYSDBA"
            << "masterkey"
            << "localhost" << 3050 << "/var/lib/kav/zve.fdb";
        QTest::addRow("scheme in capitals") << "FIREBIRD://u:p@h/alias" << int(E::Firebird) << "u"
                                            << "p"
                                            << "h" << -1 << "alias";
    }
    void validUrls()
    {
        QFETCH(QString, url);
        const DatabaseUrl parsed = DatabaseUrl::parse(url);
        QTEST(int(parsed.engine()), "engine");
        QTEST(parsed.user(), "user");
        QTEST(parsed.password(), "password");
        QTEST(parsed.host(), "host");
        QTEST(parsed.port(), "port");
        QTEST(parsed.database(), "database");
        QVERIFY(!parsed.toDisplayString().contains("masterkey"));
        QVERIFY(!parsed.toDisplayString().contains("s3nha"));
    }

    // A connection names its database as the URL it was opened from would, without the password.
    void connectionShowsTheUrlItWasOpenedFrom_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addRow("sqlite") << "sqlite:///var/kav/demo.db";
        QTest::addRow("postgresql") << "postgresql://kav:s3nha@db.local:5433/merenda";
        QTest::addRow("firebird without port")
            << "firebird://SYSDBA:masterkey@localhost//var/lib/kav/zve.fdb";
    }
    void connectionShowsTheUrlItWasOpenedFrom()
    {
        QFETCH(QString, url);
        const DatabaseUrl parsed = DatabaseUrl::parse(url);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(parsed.driverName(), "shown");
            db.setDatabaseName(parsed.database());
            db.setHostName(parsed.host());
            db.setPort(parsed.port());
            db.setUserName(parsed.user());
            db.setPassword(parsed.password());
            QCOMPARE(DatabaseUrl::of(db).toDisplayString(), parsed.toDisplayString());
        }
        QSqlDatabase::removeDatabase("shown");
    }

    void invalidUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addRow("empty") << "";
        QTest::addRow("plain path") << "/var/kav/demo.db";
        QTest::addRow("unknown engine") << "mysql://u:p@h/db";
        QTest::addRow("sqlite without file") << "sqlite://";
        QTest::addRow("no database name") << "postgresql://u:segredo@h:5432";
        QTest::addRow("empty database name") << "postgresql://u:segredo@h:5432/";
        QTest::addRow("port not a number") << "postgresql://u:segredo@h:porta/db";
        QTest::addRow("port out of range") << "postgresql://u:segredo@h:70000/db";
        QTest::addRow("no host") << "firebird://u:segredo@:3050//x.fdb";
    }
    void invalidUrls()
    {
        QFETCH(QString, url);
        try {
            DatabaseUrl::parse(url);
            QFAIL("accepted");
        } catch (const Kav::Exception& error) {
            QVERIFY2(!error.message().contains("segredo"), "the message shows the password");
            QVERIFY(error.message().contains("URL"));
        }
    }

    void dialectOfEachDriver_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("dialect");
        QTest::addRow("sqlite") << "QSQLITE" << int(Kav::SqlDialect::Plain);
        QTest::addRow("postgresql") << "QPSQL" << int(Kav::SqlDialect::Plain);
        QTest::addRow("firebird") << "QIBASE" << int(Kav::SqlDialect::InterBase);
        QTest::addRow("oracle") << "QOCI" << int(Kav::SqlDialect::Oracle);
        QTest::addRow("ms sql server") << "QODBC" << int(Kav::SqlDialect::MSSQL);
    }
    void dialectOfEachDriver()
    {
        QFETCH(QString, driver);
        QTEST(int(Kav::dialectForDriver(driver)), "dialect");
    }
    void unknownDriverHasNoDialect()
    {
        QVERIFY_THROWS_EXCEPTION(Kav::Exception, Kav::dialectForDriver("QMYSQL"));
    }

    void missingSqliteFileIsNotCreatedUnlessAsked()
    {
        const QString url = "sqlite://" + m_dir.filePath("nao-existe.db");
        QVERIFY_THROWS_EXCEPTION(Kav::Exception, Kav::DatabaseConnection::open(url, "t"));
        QVERIFY(!QFile::exists(m_dir.filePath("nao-existe.db")));
        QVERIFY(!QSqlDatabase::contains("t"));
        Kav::DatabaseConnection::open(url, "t", Kav::DatabaseConnection::OpenMode::CreateIfMissing);
        QVERIFY(QFile::exists(m_dir.filePath("nao-existe.db")));
        Kav::DatabaseConnection::close("t");
        QVERIFY(!QSqlDatabase::contains("t"));
    }

    void unreachableServerIsAClearError()
    {
        try {
            // Port 1 on the loopback: nothing listens there.
            Kav::DatabaseConnection::open("postgresql://kav:segredo@127.0.0.1:1/kavtest", "t");
            QFAIL("opened");
        } catch (const Kav::Exception& error) {
            QVERIFY2(error.message().contains("postgresql://kav@127.0.0.1:1/kavtest"),
                     qPrintable(error.message()));
            QVERIFY(!error.message().contains("segredo"));
        }
        QVERIFY(!QSqlDatabase::contains("t"));
    }

    void sqliteDialectFunctions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("param");
        QTest::addColumn<QVariant>("expected");
        QTest::addRow("NVL of null") << "SELECT NVL(?, 'col')" << QVariant() << QVariant("col");
        QTest::addRow("NVL of a value") << "SELECT NVL(?, 'col')" << QVariant("0001") << QVariant("0001");
        QTest::addRow("NVL keeps an empty text") << "SELECT NVL(?, 'col')" << QVariant("") << QVariant("");
        QTest::addRow("NVLSTR of null") << "SELECT NVLSTR(?, 'col')" << QVariant() << QVariant("col");
        QTest::addRow("PARAM of a value")
            << "SELECT P1.PARAM FROM PARAM(?) P1" << QVariant("Ação") << QVariant("Ação");
        QTest::addRow("PARAM of null is one row")
            << "SELECT COUNT(*) FROM PARAM(?) P1 WHERE P1.PARAM IS NULL" << QVariant() << QVariant(1);
        QTest::addRow("PARAM joined as optional filter")
            << "SELECT COUNT(*) FROM (SELECT 'a' C UNION ALL SELECT 'b') T, PARAM(?) P1 WHERE T.C = "
               "NVL(P1.PARAM, T.C)"
            << QVariant() << QVariant(2);
        QTest::addRow("PARAM joined with a value") << "SELECT COUNT(*) FROM (SELECT 'a' C UNION ALL SELECT "
                                                      "'b') T, PARAM(?) P1 WHERE T.C = NVL(P1.PARAM, T.C)"
                                                   << QVariant("b") << QVariant(1);
    }
    void sqliteDialectFunctions()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, param);
        QFETCH(QVariant, expected);
        Kav::DatabaseConnection::open("sqlite://" + dbPath(), "fn",
                                      Kav::DatabaseConnection::OpenMode::CreateIfMissing);
        const QVariant value = scalar("fn", sql, param, true);
        Kav::DatabaseConnection::close("fn");
        QCOMPARE(value.toString(), expected.toString());
        QCOMPARE(value.isNull(), expected.isNull());
    }

    void functionsComeBackAfterReopening()
    {
        const QString url = "sqlite://" + dbPath();
        Kav::DatabaseConnection::open(url, "a", Kav::DatabaseConnection::OpenMode::CreateIfMissing);
        Kav::DatabaseConnection::open(url, "a"); // reopened under the same name
        QCOMPARE(scalar("a", "SELECT NVL(NULL, 3)").toInt(), 3);
        Kav::DatabaseConnection::close("a");
    }

    void sharedConnection()
    {
        Kav::ClientCoreContext context;
        dtmDBGeral::close();
        QVERIFY(!dtmDBGeral::isOpen());
        QVERIFY_THROWS_EXCEPTION(Kav::Exception, dtmDBGeral::database());
        QVERIFY_THROWS_EXCEPTION(Kav::Exception,
                                 dtmDBGeral::open("sqlite://" + m_dir.filePath("ausente.db")));
        QVERIFY(!dtmDBGeral::isOpen());
        Kav::DatabaseConnection::open("sqlite://" + dbPath(), "x",
                                      Kav::DatabaseConnection::OpenMode::CreateIfMissing);
        Kav::DatabaseConnection::close("x");
        dtmDBGeral::open("sqlite://" + dbPath());
        QVERIFY(dtmDBGeral::isOpen());
        QCOMPARE(int(dtmDBGeral::dialect()), int(Kav::SqlDialect::Plain));
        QCOMPARE(scalar(dtmDBGeral::connectionName(), "SELECT NVL(NULL, 'ok')").toString(), QString("ok"));
        dtmDBGeral::close();
        QVERIFY(!dtmDBGeral::isOpen());
    }
};

QTEST_MAIN(TstConnection)
#include "tst_connection.moc"

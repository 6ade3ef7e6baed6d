// What the host tells the user when its database cannot be opened at start-up: which database,
// in Portuguese, and what to do; none of the driver's English.
#include "DatabaseOpenFailure.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Kav::Host;

using Origin = DatabaseOpenFailure::Origin;

class TstDatabaseOpenFailure : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void saysWhatFailedAndWhatToDo_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Origin>("origin");
        QTest::addColumn<QStringList>("mustSay");

        const QString missing = m_dir.filePath(QStringLiteral("falta.db"));
        QTest::addRow("demo database not made yet")
            << QStringLiteral("sqlite://") + missing << Origin::DemoDefault
            << QStringList{QStringLiteral("O banco de dados ") + missing + QStringLiteral(" não existe"),
                           QStringLiteral("./run"), QStringLiteral("kavdb demo sqlite://") + missing};
        QTest::addRow("configured file missing")
            << QStringLiteral("sqlite://") + missing << Origin::Configured
            << QStringList{missing, QStringLiteral("kavdb create sqlite://") + missing,
                           QStringLiteral("KAV_DATABASE")};
        const QString text = m_dir.filePath(QStringLiteral("texto.db"));
        QTest::addRow("file there but not openable")
            << QStringLiteral("sqlite://") + text << Origin::Configured
            << QStringList{QStringLiteral("Não foi possível abrir o banco de dados ") + text,
                           QStringLiteral("lidos e gravados")};
        QTest::addRow("PostgreSQL server not answering")
            << QStringLiteral("postgresql://kav:segredo@127.0.0.1:1/kavprod") << Origin::Configured
            << QStringList{QStringLiteral("banco de dados kavprod no servidor 127.0.0.1:1"),
                           QStringLiteral("está no ar")};
        QTest::addRow("Firebird server without a port")
            << QStringLiteral("firebird://SYSDBA:segredo@dbserver//dados/kav.fdb") << Origin::Configured
            << QStringList{QStringLiteral("/dados/kav.fdb no servidor dbserver"), QStringLiteral("senha")};
        QTest::addRow("address not understood")
            << QStringLiteral("mysql://x/y") << Origin::Configured
            << QStringList{QStringLiteral("\"mysql://x/y\" não é válido"), QStringLiteral("sqlite:///")};
    }

    void saysWhatFailedAndWhatToDo()
    {
        QFETCH(QString, url);
        QFETCH(Origin, origin);
        QFETCH(QStringList, mustSay);
        QFile text(m_dir.filePath(QStringLiteral("texto.db")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("não é um banco");
        text.close();

        const QString message = DatabaseOpenFailure::message(url, origin);
        for (const QString& part : mustSay)
            QVERIFY2(message.contains(part), qPrintable(message + QStringLiteral("\n-- lacks: ") + part));
        // Never the password, never the driver's English.
        QVERIFY2(!message.contains(QStringLiteral("segredo")), qPrintable(message));
        for (const char* english : {"Cannot", "does not exist", "Connection refused", "server running"})
            QVERIFY2(!message.contains(QLatin1String(english)), qPrintable(message));
    }
};

QTEST_MAIN(TstDatabaseOpenFailure)
#include "tst_databaseopenfailure.moc"

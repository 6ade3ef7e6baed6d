// The kavhost program itself: how it answers bad configurations and scripts, before any
// package is involved.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kRunTimeoutMs = 60000;

struct Outcome
{
    int exitCode = -1;
    QString output;
};

} // namespace

class KavhostTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    enum class Display { Offscreen, None };

    Outcome run(const QStringList& arguments, Display display = Display::Offscreen)
    {
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (display == Display::Offscreen) {
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        } else { // a terminal with no X server: the windowing plug-in would abort
            environment.insert("QT_QPA_PLATFORM", "xcb");
            environment.remove("DISPLAY");
            environment.remove("WAYLAND_DISPLAY");
        }
        // No configuration of the machine's user leaks in.
        environment.insert("KAV_CONFIG", m_dir.filePath("empty.ini"));
        environment.remove("KAV_DATABASE");
        host.setProcessEnvironment(environment);
        host.start(QStringLiteral(KAV_BINARY_DIR "/bin/kavhost"), arguments);
        if (!host.waitForFinished(kRunTimeoutMs))
            host.kill();
        host.waitForFinished();
        return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
                QString::fromUtf8(host.readAll())};
    }

    QString writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        file.write(content);
        return file.fileName();
    }

    // A database kavhost can open: an SQLite file (the host reads nothing before a screen does).
    QString database()
    {
        const QString path = writeFile("host.db", QByteArray());
        return "sqlite://" + path;
    }

private slots:
    void initTestCase() { writeFile("empty.ini", QByteArray()); }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outputContains");
        QTest::addRow("bad server address") << QStringList{"--server", "host:0"} << 2 << "HOST:PORT";
        QTest::addRow("unknown option") << QStringList{"--filal", "0010"} << 2 << "filal";
        QTest::addRow("missing configuration file")
            << QStringList{"--config", "/nonexistent/kav.ini"} << 2 << "not found";
        QTest::addRow("database that does not exist")
            << QStringList{"--database", "sqlite:///nonexistent/folder/x.db", "--script", "/dev/null"} << 2
            << "kavdb create sqlite:///nonexistent/folder/x.db";
        QTest::addRow("unknown database kind")
            << QStringList{"--database", "mysql://x/y", "--script", "/dev/null"} << 2 << "mysql";
        QTest::addRow("database server not answering")
            << QStringList{"--database", "postgresql://kav:kav@127.0.0.1:1/kavprod", "--script", "/dev/null"}
            << 2 << "Não foi possível conectar ao banco de dados kavprod no servidor 127.0.0.1:1";
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, outputContains);
        const Outcome outcome = run(arguments);
        QCOMPARE(outcome.exitCode, exitCode);
        QVERIFY2(outcome.output.contains(outputContains), qPrintable(outcome.output));
    }

    void helpListsTheOptions_data()
    {
        QTest::addColumn<bool>("withDisplay");
        QTest::addColumn<QString>("option");
        for (const char* option : {"--help", "-h", "--help-all"}) {
            QTest::addRow("%s with a display", option) << true << QString::fromLatin1(option);
            QTest::addRow("%s without a display", option) << false << QString::fromLatin1(option);
        }
    }
    void helpListsTheOptions()
    {
        QFETCH(bool, withDisplay);
        QFETCH(QString, option);
        const Outcome outcome = run({option}, withDisplay ? Display::Offscreen : Display::None);
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.output));
        for (const char* option : {"--config", "--filial", "--server", "--database", "--reports", "--script"})
            QVERIFY2(outcome.output.contains(QLatin1String(option)), option);
    }

    void scripts_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outputContains");
        QTest::addRow("empty script holds")
            << QByteArray("# nothing to do\n") << 0 << "every expectation held";
        QTest::addRow("bad line before anything runs") << QByteArray("wait 0\nwait soon\n") << 1 << "line 2";
        QTest::addRow("missing package")
            << QByteArray("wait 0\nopen Pkg_Ausente\n") << 1 << "line 2 (open Pkg_Ausente)";
    }
    void scripts()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, exitCode);
        QFETCH(QString, outputContains);
        const QString file = writeFile(QStringLiteral("%1.kscript").arg(QTest::currentDataTag()), script);
        const Outcome outcome = run({"--database", database(), "--script", file});
        QVERIFY2(outcome.exitCode == exitCode, qPrintable(outcome.output));
        QVERIFY2(outcome.output.contains(outputContains), qPrintable(outcome.output));
    }

    void missingScriptFileFails()
    {
        const Outcome outcome = run({"--database", database(), "--script", m_dir.filePath("none.kscript")});
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.output.contains("cannot read"), qPrintable(outcome.output));
    }

    void pictureOfTheMainWindow()
    {
        const QString script = writeFile("picture.kscript", "wait 0\n");
        const QString picture = m_dir.filePath("host.png");
        const Outcome outcome = run({"--database", database(), "--script", script, "--grab", picture});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(!QImage(picture).isNull(), qPrintable(outcome.output));
    }

    // The shipped program drives scripts without Qt's test library: nothing it loads pulls it in.
    void shippedHostNeedsNoTestLibrary()
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {QStringLiteral(KAV_BINARY_DIR "/bin/kavhost")});
        QVERIFY2(ldd.waitForFinished(kRunTimeoutMs), "ldd did not finish");
        const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
        QVERIFY2(libraries.contains("libQt6Widgets"), qPrintable(libraries));
        QVERIFY2(!libraries.contains("libQt6Test"), qPrintable(libraries));
    }
};

QTEST_MAIN(KavhostTest)
#include "tst_kavhost.moc"

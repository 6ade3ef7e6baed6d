#include "KavDbCommands.h"

#include "DatabaseConnection.h"
#include "KavException.h"
#include "SchemaInstaller.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <functional>

namespace KavDb {

namespace {

enum ExitStatus { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

const QString ConnectionName = QStringLiteral("kavdb");

const char* const Usage = "usage:\n"
                          "  kavdb create URL [--replace]\n"
                          "URL: sqlite:///path/file.db | postgresql://user:pass@host:port/db |\n"
                          "     firebird://user:pass@host:port//path/file.fdb\n";

struct Command
{
    QString name;
    int arguments; // positional arguments after the command name
    std::function<void(const QCommandLineParser&, const QStringList&)> run;
};

// The connection the command works on, closed on every path out.
class ToolConnection
{
public:
    ToolConnection(const QString& url, Kav::DatabaseConnection::OpenMode mode)
        : m_db(Kav::DatabaseConnection::open(url, ConnectionName, mode))
    {
    }
    ~ToolConnection()
    {
        m_db = QSqlDatabase();
        Kav::DatabaseConnection::close(ConnectionName);
    }
    ToolConnection(const ToolConnection&) = delete;
    ToolConnection& operator=(const ToolConnection&) = delete;
    QSqlDatabase& db() { return m_db; }

private:
    QSqlDatabase m_db;
};

void createSchema(const QCommandLineParser& parser, const QStringList& args)
{
    ToolConnection connection(args.at(0), Kav::DatabaseConnection::OpenMode::CreateIfMissing);
    SchemaInstaller(connection.db()).create(parser.isSet(QStringLiteral("replace")));
}

QList<Command> commands()
{
    return {
        {QStringLiteral("create"), 1, createSchema},
    };
}

} // namespace

int runCommandLine(const QStringList& arguments)
{
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("replace"), QStringLiteral("Replace what the database already has.")});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create"));
    if (!parser.parse(arguments)) {
        err << "kavdb: " << parser.errorText() << "\n" << Usage;
        return ExitUsage;
    }
    QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        err << Usage;
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    for (const Command& command : commands()) {
        if (command.name != name)
            continue;
        if (args.size() != command.arguments) {
            err << "kavdb " << name << ": expected " << command.arguments << " argument(s)\n" << Usage;
            return ExitUsage;
        }
        try {
            command.run(parser, args);
            return ExitOk;
        } catch (const Kav::Exception& e) {
            err << "kavdb " << name << ": " << e.message() << "\n";
            return ExitFailed;
        }
    }
    err << "kavdb: unknown command \"" << name << "\"\n" << Usage;
    return ExitUsage;
}

} // namespace KavDb

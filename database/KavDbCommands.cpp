#include "KavDbCommands.h"

#include "ComplementImporter.h"
#include "DatabaseConnection.h"
#include "DataGenerator.h"
#include "DemoData.h"
#include "InstallLayout.h"
#include "KavException.h"
#include "MenuTypeReferences.h"
#include "NutritionReferenceImporter.h"
#include "SchemaInstaller.h"
#include "SchemaUpgrader.h"
#include "TacoImporter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

#include <functional>

namespace KavDb {

namespace {

enum ExitStatus { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

const QString ConnectionName = QStringLiteral("kavdb");

const char* const Usage =
    "usage:\n"
    "  kavdb create URL [--replace]        schema and dialect objects\n"
    "  kavdb upgrade URL                   brings an older schema to this version, keeping every row\n"
    "  kavdb demo URL [--replace]          demo data (into a created database)\n"
    "  kavdb import-taco URL [DIR]         food.csv, nutrients.csv, categories.csv of DIR\n"
    "                                      (without DIR: the table that comes with kavdb)\n"
    "  kavdb import-references URL FILE    reference sets (docs/schema.md)\n"
    "  kavdb import-complement URL FILE    values for the food table's empty cells, with sources\n"
    "        (the imports read UTF-8; --latin1 reads files written in Latin-1)\n"
    "  kavdb menu-types URL                each menu type's reference set, age band and share,\n"
    "                                      the services it serves a day and whether they fit\n"
    "  kavdb set-menu-reference URL CENTRAL MENUTYPE SET AGEBAND SHARE\n"
    "                                      compares the menu type with that reference\n"
    "  kavdb generate URL --centrals N --years Y [--seed S] [--replace]\n"
    "URL: sqlite:///path/file.db | postgresql://user:pass@host:port/db |\n"
    "     firebird://user:pass@host:port//path/file.fdb\n";

struct Command
{
    QString name;
    int arguments; // positional arguments after the command name
    std::function<void(const QCommandLineParser&, const QStringList&)> run;
    int optionalArguments = 0; // that may follow them
};

// The connection the command works on, closed on every path out.
class ToolConnection
{
public:
    ToolConnection(const QString& url, Kav::DatabaseConnection::OpenMode mode)
        : m_db(Kav::DatabaseConnection::open(url, ConnectionName, mode))
    {}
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

void upgradeSchema(const QCommandLineParser&, const QStringList& args)
{
    ToolConnection connection(args.at(0), Kav::DatabaseConnection::OpenMode::MustExist);
    QTextStream(stdout) << SchemaUpgrader(connection.db()).upgrade().summary() << "\n";
}

void writeDemo(const QCommandLineParser& parser, const QStringList& args)
{
    ToolConnection connection(args.at(0), Kav::DatabaseConnection::OpenMode::MustExist);
    DemoData(connection.db()).write(parser.isSet(QStringLiteral("replace")));
}

// The food table installed with kavdb (the build tree stages it the same way).
QString shippedTacoDir()
{
    return QDir(Kav::InstallLayout::dataDir()).filePath(QStringLiteral("taco"));
}

// The encoding the import files are read in; converting from Latin-1 is said, never silent.
TextEncoding importEncoding(const QCommandLineParser& parser)
{
    if (!parser.isSet(QStringLiteral("latin1")))
        return TextEncoding::Utf8;
    QTextStream(stdout) << "Reading the files as Latin-1 (ISO-8859-1), converted to UTF-8.\n";
    return TextEncoding::Latin1;
}

void importTaco(const QCommandLineParser& parser, const QStringList& args)
{
    const QString dir = args.size() > 1 ? args.at(1) : shippedTacoDir();
    ToolConnection connection(args.at(0), Kav::DatabaseConnection::OpenMode::MustExist);
    SchemaInstaller(connection.db()).requireSchema();
    const TacoImportCounts counts = TacoImporter(connection.db()).import(dir, importEncoding(parser));
    QTextStream(stdout) << "Imported " << counts.foods << " foods in " << counts.groups
                        << " groups: " << counts.values << " values, " << counts.missingValues
                        << " not analysed.\n";
}

void importReferences(const QCommandLineParser& parser, const QStringList& args)
{
    ToolConnection connection(args.at(0), Kav::DatabaseConnection::OpenMode::MustExist);
    SchemaInstaller(connection.db()).requireSchema();
    const ReferenceImportCounts counts =
        NutritionReferenceImporter(connection.db()).import(args.at(1), importEncoding(parser));
    QTextStream(stdout) << "Imported " << counts.sets << " reference set(s) with " << counts.values
                        << " values.\n";
}

void importComplement(const QCommandLineParser& parser, const QStringList& args)
{
    ToolConnection connection(args.at(0), Kav::DatabaseConnection::OpenMode::MustExist);
    SchemaInstaller(connection.db()).requireSchema();
    const ComplementImportCounts counts =
        ComplementImporter(connection.db()).import(args.at(1), importEncoding(parser));
    QTextStream(stdout) << "Stored " << counts.stored << " complement values; " << counts.tableHasValue
                        << " left out because the food table has them.\n";
}

void listMenuTypes(const QCommandLineParser&, const QStringList& args)
{
    ToolConnection connection(args.at(0), Kav::DatabaseConnection::OpenMode::MustExist);
    SchemaInstaller(connection.db()).requireSchema();
    QTextStream out(stdout);
    for (const MenuTypeReference& reference : MenuTypeReferences(connection.db()).all())
        out << reference.describe() << "\n";
}

void setMenuReference(const QCommandLineParser&, const QStringList& args)
{
    bool isNumber = false;
    const double share = args.at(5).toDouble(&isNumber);
    if (!isNumber)
        throw Kav::Exception(
            QStringLiteral("The share \"%1\" is not a number (a percent: 20, 30, 70).").arg(args.at(5)));
    ToolConnection connection(args.at(0), Kav::DatabaseConnection::OpenMode::MustExist);
    SchemaInstaller(connection.db()).requireSchema();
    const MenuTypeReference reference =
        MenuTypeReferences(connection.db()).set(args.at(1), args.at(2), args.at(3), args.at(4), share);
    QTextStream(stdout) << "Set " << reference.describe() << "\n";
}

int numberOption(const QCommandLineParser& parser, const QString& name, bool required, int fallback)
{
    if (!parser.isSet(name)) {
        if (required)
            throw Kav::Exception(QStringLiteral("--%1 is required.").arg(name));
        return fallback;
    }
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok)
        throw Kav::Exception(
            QStringLiteral("--%1 takes a whole number, not \"%2\".").arg(name, parser.value(name)));
    return value;
}

void generate(const QCommandLineParser& parser, const QStringList& args)
{
    GeneratorOptions options;
    options.centrals = numberOption(parser, QStringLiteral("centrals"), true, 0);
    options.years = numberOption(parser, QStringLiteral("years"), true, 0);
    options.seed = quint64(numberOption(parser, QStringLiteral("seed"), false, int(options.seed)));
    options.replace = parser.isSet(QStringLiteral("replace"));
    ToolConnection connection(args.at(0), Kav::DatabaseConnection::OpenMode::MustExist);
    const GeneratorCounts counts = DataGenerator(connection.db()).generate(options);
    QTextStream(stdout) << "Generated " << counts.branches << " branches, " << counts.dishes << " dishes, "
                        << counts.menus << " menus with " << counts.menuItems << " items.\n";
}

QList<Command> commands()
{
    return {
        {QStringLiteral("create"), 1, createSchema},
        {QStringLiteral("upgrade"), 1, upgradeSchema},
        {QStringLiteral("demo"), 1, writeDemo},
        {QStringLiteral("import-taco"), 1, importTaco, 1},
        {QStringLiteral("import-references"), 2, importReferences},
        {QStringLiteral("import-complement"), 2, importComplement},
        {QStringLiteral("generate"), 1, generate},
        {QStringLiteral("menu-types"), 1, listMenuTypes},
        {QStringLiteral("set-menu-reference"), 6, setMenuReference},
    };
}

} // namespace

int runCommandLine(const QStringList& arguments)
{
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("replace"), QStringLiteral("Replace what the database already has.")});
    parser.addOption({QStringLiteral("latin1"), QStringLiteral("Read the import files as Latin-1.")});
    parser.addOption(
        {QStringLiteral("centrals"), QStringLiteral("Central kitchens to generate."), QStringLiteral("N")});
    parser.addOption(
        {QStringLiteral("years"), QStringLiteral("Years of menus to generate."), QStringLiteral("Y")});
    parser.addOption(
        {QStringLiteral("seed"), QStringLiteral("Seed of the generated data."), QStringLiteral("S")});
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("create, upgrade, demo, import-taco, import-references, import-complement, generate,"
                       " menu-types or set-menu-reference"));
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
        if (args.size() < command.arguments || args.size() > command.arguments + command.optionalArguments) {
            err << "kavdb " << name << ": expected " << command.arguments;
            if (command.optionalArguments > 0)
                err << " to " << command.arguments + command.optionalArguments;
            err << " argument(s)\n" << Usage;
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

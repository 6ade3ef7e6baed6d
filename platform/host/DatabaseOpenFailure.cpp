#include "DatabaseOpenFailure.h"

#include "DatabaseUrl.h"
#include "KavException.h"

#include <optional>
#include <QFileInfo>
#include <QSqlDatabase>

namespace Kav::Host {

namespace {

using Engine = Kav::DatabaseUrl::Engine;

const QString kWhereConfigured =
    QStringLiteral("O endereço vem da opção --database, da variável KAV_DATABASE ou de Database/Url no "
                   "arquivo de configuração.");

// The Debian package that carries the Qt driver of an engine.
QString driverPackage(Engine engine)
{
    switch (engine) {
    case Engine::SQLite:
        return QStringLiteral("libqt6sql6-sqlite");
    case Engine::PostgreSQL:
        return QStringLiteral("libqt6sql6-psql");
    case Engine::Firebird:
        return QStringLiteral("libqt6sql6-ibase");
    case Engine::Oracle:
    case Engine::MSSQL:
        return QStringLiteral("libqt6sql6-odbc");
    }
    return {};
}

QString missingFile(const Kav::DatabaseUrl& url, DatabaseOpenFailure::Origin origin)
{
    QString text = QStringLiteral("O banco de dados %1 não existe.\n\n")
                       .arg(QFileInfo(url.database()).absoluteFilePath());
    if (origin == DatabaseOpenFailure::Origin::DemoDefault)
        return text + QStringLiteral("O banco de demonstração é criado pelo comando ./run, ou por "
                                     "\"kavdb create %1\" seguido de \"kavdb demo %1\".")
                          .arg(url.toDisplayString());
    return text +
           QStringLiteral("Confira o caminho configurado, ou crie o banco com \"kavdb create %1\".\n%2")
               .arg(url.toDisplayString(), kWhereConfigured);
}

QString unreadableFile(const Kav::DatabaseUrl& url)
{
    return QStringLiteral(
               "Não foi possível abrir o banco de dados %1.\n\nVerifique se o arquivo e a sua pasta "
               "podem ser lidos e gravados por este usuário e se o arquivo é mesmo um banco de "
               "dados deste sistema.")
        .arg(QFileInfo(url.database()).absoluteFilePath());
}

QString serverUnreachable(const Kav::DatabaseUrl& url)
{
    const QString host = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
    const QString where = url.port() > 0 ? QStringLiteral("%1:%2").arg(host).arg(url.port()) : host;
    return QStringLiteral(
               "Não foi possível conectar ao banco de dados %1 no servidor %2.\n\nVerifique se o "
               "servidor de banco de dados está no ar e aceita conexões, e se o nome do banco, o "
               "usuário e a senha configurados estão corretos; depois abra o programa de novo.\n%3")
        .arg(url.database(), where, kWhereConfigured);
}

} // namespace

QString DatabaseOpenFailure::message(const QString& text, Origin origin)
{
    std::optional<Kav::DatabaseUrl> parsed;
    try {
        parsed = Kav::DatabaseUrl::parse(text);
    } catch (const Kav::Exception&) {
        return QStringLiteral("O endereço do banco de dados \"%1\" não é válido.\n\nUse, por exemplo, "
                              "sqlite:///caminho/banco.db ou postgresql://usuario:senha@servidor/banco.\n%2")
            .arg(text, kWhereConfigured);
    }
    const Kav::DatabaseUrl& url = *parsed;
    if (!QSqlDatabase::isDriverAvailable(url.driverName()))
        return QStringLiteral("O acesso a bancos de dados deste tipo não está instalado neste computador "
                              "(driver %1).\n\nInstale o pacote %2 e abra o programa de novo.")
            .arg(url.driverName(), driverPackage(url.engine()));
    if (url.engine() != Engine::SQLite)
        return serverUnreachable(url);
    if (!QFileInfo(url.database()).exists())
        return missingFile(url, origin);
    return unreadableFile(url);
}

} // namespace Kav::Host

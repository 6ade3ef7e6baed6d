#include "DatabaseUrl.h"

#include "KavException.h"

#include <QSqlDatabase>
#include <QUrl>

namespace Kav {

namespace {

constexpr int MaxPort = 65535;

struct SchemeInfo
{
    const char* scheme;
    DatabaseUrl::Engine engine;
};

constexpr SchemeInfo Schemes[] = {
    {"sqlite", DatabaseUrl::Engine::SQLite},       {"postgresql", DatabaseUrl::Engine::PostgreSQL},
    {"postgres", DatabaseUrl::Engine::PostgreSQL}, {"firebird", DatabaseUrl::Engine::Firebird},
    {"oracle", DatabaseUrl::Engine::Oracle},       {"mssql", DatabaseUrl::Engine::MSSQL},
};

[[noreturn]] void fail(const QString& url, const QString& why)
{
    // The URL may carry a password: the message shows only its scheme and what is wrong.
    const QString scheme = url.section(QLatin1String("://"), 0, 0);
    throw Exception(QStringLiteral("Invalid database URL (%1://...): %2. Expected sqlite:///path/file.db, "
                                   "postgresql://user:pass@host:port/db or "
                                   "firebird://user:pass@host:port//path/file.fdb.")
                        .arg(scheme, why));
}

QString decoded(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

DatabaseUrl DatabaseUrl::parse(const QString& url)
{
    const qsizetype sep = url.indexOf(QLatin1String("://"));
    if (sep <= 0)
        fail(url, QStringLiteral("no scheme"));
    DatabaseUrl result;
    result.m_scheme = url.left(sep).toLower();
    bool known = false;
    for (const SchemeInfo& info : Schemes) {
        if (result.m_scheme == QLatin1String(info.scheme)) {
            result.m_engine = info.engine;
            known = true;
        }
    }
    if (!known)
        fail(url, QStringLiteral("unknown engine \"%1\"").arg(result.m_scheme));

    const QString rest = url.mid(sep + 3);
    if (result.m_engine == Engine::SQLite) {
        result.m_database = decoded(rest);
        if (result.m_database.isEmpty())
            fail(url, QStringLiteral("no file name"));
        return result;
    }

    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        fail(url, QStringLiteral("no database name"));
    QString authority = rest.left(slash);
    result.m_database = decoded(rest.mid(slash + 1));
    if (result.m_database.isEmpty())
        fail(url, QStringLiteral("no database name"));

    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        result.m_user = decoded(colon < 0 ? userInfo : userInfo.left(colon));
        if (colon >= 0)
            result.m_password = decoded(userInfo.mid(colon + 1));
    }
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    result.m_host = colon < 0 ? authority : authority.left(colon);
    if (colon >= 0) {
        bool ok = false;
        result.m_port = authority.mid(colon + 1).toInt(&ok);
        if (!ok || result.m_port <= 0 || result.m_port > MaxPort)
            fail(url, QStringLiteral("bad port \"%1\"").arg(authority.mid(colon + 1)));
    }
    if (result.m_host.isEmpty())
        fail(url, QStringLiteral("no host"));
    return result;
}

DatabaseUrl DatabaseUrl::of(const QSqlDatabase& db)
{
    DatabaseUrl url;
    url.m_scheme = db.driverName().toLower();
    for (const SchemeInfo& info : Schemes) {
        url.m_engine = info.engine;
        if (url.driverName() == db.driverName()) {
            url.m_scheme = QLatin1String(info.scheme);
            break;
        }
    }
    url.m_user = db.userName();
    url.m_host = db.hostName();
    url.m_port = db.port();
    url.m_database = db.databaseName();
    return url;
}

QString DatabaseUrl::driverName() const
{
    switch (m_engine) {
    case Engine::SQLite:
        return QStringLiteral("QSQLITE");
    case Engine::PostgreSQL:
        return QStringLiteral("QPSQL");
    case Engine::Firebird:
        return QStringLiteral("QIBASE");
    case Engine::Oracle:
        return QStringLiteral("QOCI");
    case Engine::MSSQL:
        return QStringLiteral("QODBC");
    }
    return {};
}

QString DatabaseUrl::toDisplayString() const
{
    if (m_engine == Engine::SQLite)
        return m_scheme + QLatin1String("://") + m_database;
    QString text = m_scheme + QLatin1String("://");
    if (!m_user.isEmpty())
        text += m_user + QLatin1Char('@');
    text += m_host;
    if (m_port > 0)
        text += QLatin1Char(':') + QString::number(m_port);
    return text + QLatin1Char('/') + m_database;
}

} // namespace Kav

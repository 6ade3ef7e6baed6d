#pragma once
// A database address written as one URL: which engine, where, as whom, which database.
//
//   sqlite:///abs/path/file.db  or  sqlite://relative/file.db
//   postgresql://user:pass@host:port/dbname
//   firebird://user:pass@host:port//abs/path/file.fdb
//   oracle://user:pass@host:port/service   mssql://user:pass@host:port/dsn
// User and password may be percent-encoded; the port is optional.

#include <QString>

class QSqlDatabase;

namespace Kav {

class DatabaseUrl
{
public:
    enum class Engine { SQLite, PostgreSQL, Firebird, Oracle, MSSQL };

    // Throws Kav::Exception naming what is wrong with the text.
    static DatabaseUrl parse(const QString& url);
    // The address of a connection (without its password), for messages that name the database.
    static DatabaseUrl of(const QSqlDatabase& db);

    Engine engine() const { return m_engine; }
    QString driverName() const;
    const QString& user() const { return m_user; }
    const QString& password() const { return m_password; }
    const QString& host() const { return m_host; }
    int port() const { return m_port; } // -1 when not given
    const QString& database() const { return m_database; }

    // The URL without the password, for messages and logs.
    QString toDisplayString() const;

private:
    Engine m_engine = Engine::SQLite;
    QString m_scheme;
    QString m_user;
    QString m_password;
    QString m_host;
    int m_port = -1;
    QString m_database;
};

} // namespace Kav

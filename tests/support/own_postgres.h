// A throwaway PostgreSQL cluster of one test, in a temporary directory and reached only through
// its unix socket, which the test may stop (-m immediate) and start again without touching the
// shared test server.
#pragma once

#include <string>

#include "support/test_support.h"

namespace test_support {

class OwnPostgres {
  public:
    // initdb and start, with the server settings `settings` ("-c log_connections=on");
    // ok() says whether both worked.
    explicit OwnPostgres(std::string settings = "");
    // A streaming standby of `primary`, copied from it by pg_basebackup -R, in a directory and
    // with a socket of its own; ok() says whether it runs.
    struct StandbyOf {
        const OwnPostgres& primary;
    };
    explicit OwnPostgres(StandbyOf standby);
    ~OwnPostgres();
    OwnPostgres(const OwnPostgres&) = delete;
    OwnPostgres& operator=(const OwnPostgres&) = delete;

    bool ok() const { return ok_; }
    bool Running() const;
    bool Start();  // true when running afterwards
    void StopImmediately();
    // pg_ctl stop -m fast: the server ends its sessions with a FATAL message first.
    void StopFast();
    // pg_ctl promote -w: a standby becomes a primary; true when it has.
    bool Promote();
    // What the server wrote to its log so far.
    std::string Log() const;
    // The directory of the server's socket, a host of a libpq conninfo.
    const std::string& SocketDir() const { return dir_; }

    std::string Conninfo() const;      // libpq conninfo of database postgres
    std::string NativeString() const;  // Provider=PostgreSQL;Data Source={...};
    std::string OdbcString() const;    // a PostgreSQL Unicode driver connection string
    std::string SocketPath() const;    // the server's unix socket
    int ServerPid() const;             // the postmaster's process, 0 when not running

  private:
    TempDir holder_;
    std::string dir_;
    std::string bin_;
    std::string asPostgres_;
    std::string settings_;
    bool ok_ = false;
};

}  // namespace test_support

// A throwaway PostgreSQL cluster of one test, in a temporary directory and reached only through
// its unix socket, which the test may stop (-m immediate) and start again without touching the
// shared test server.
#pragma once

#include <string>

#include "support/test_support.h"

namespace test_support {

class OwnPostgres {
  public:
    OwnPostgres();  // initdb and start; ok() says whether both worked
    ~OwnPostgres();
    OwnPostgres(const OwnPostgres&) = delete;
    OwnPostgres& operator=(const OwnPostgres&) = delete;

    bool ok() const { return ok_; }
    bool Running() const;
    bool Start();  // true when running afterwards
    void StopImmediately();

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
    bool ok_ = false;
};

}  // namespace test_support

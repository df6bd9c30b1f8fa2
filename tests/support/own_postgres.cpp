/*
 * Drives the PostgreSQL command line tools through the shell to run a private cluster. Both
 * constructors find the tools, take the temporary directory, build the data directory by initdb or
 * by copying a primary, and then start the server; ok_ records whether the whole chain worked.
 * Data, logs and socket share dir_, from which the connection strings are made, and the destructor
 * stops the server.
 */
#include "support/own_postgres.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

namespace test_support {

namespace {

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string ServerBin() {
    std::string bin;
    std::error_code error;
    // With the error code overload a missing directory gives an empty loop, not an exception.
    // Among versions the greatest path as text wins, 17 over 16.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        if (bin.empty() || entry.path().string() > bin) bin = entry.path().string();
    }
    return bin.empty() ? bin : bin + "/bin/";
}

}  // namespace

OwnPostgres::OwnPostgres(std::string settings) : settings_(std::move(settings)) {
    bin_ = ServerBin();
    // dir_ stays empty on this return, which makes both stop methods do nothing.
    if (bin_.empty()) return;
    dir_ = holder_.path().string();
    // The server refuses to run as root: as root, the cluster belongs to postgres.
    if (::geteuid() == 0) {
        asPostgres_ = "runuser -u postgres -- ";
        Shell("chown postgres: " + dir_);
    }
    ok_ = Shell(asPostgres_ + bin_ + "initdb -D " + dir_ + "/data -U tarvolent -A trust " +
                "-E UTF8 --locale=C.UTF-8 >" + dir_ + "/initdb.log 2>&1") &&
          Start();
}

OwnPostgres::OwnPostgres(StandbyOf standby) : settings_(standby.primary.settings_) {
    bin_ = ServerBin();
    if (bin_.empty() || !standby.primary.ok()) return;
    dir_ = holder_.path().string();
    if (::geteuid() == 0) {
        asPostgres_ = "runuser -u postgres -- ";
        Shell("chown postgres: " + dir_);
    }
    // initdb's own rules let local users replicate; -R writes the standby's settings.
    ok_ =
        Shell(asPostgres_ + bin_ + "pg_basebackup -D " + dir_ + "/data -h " + standby.primary.dir_ +
              " -U tarvolent -R -X stream -c fast >" + dir_ + "/basebackup.log 2>&1") &&
        Start();
}

OwnPostgres::~OwnPostgres() { StopImmediately(); }

bool OwnPostgres::Running() const {
    return Shell(asPostgres_ + bin_ + "pg_ctl -D " + dir_ + "/data status >/dev/null 2>&1");
}

bool OwnPostgres::Start() {
    if (Running()) return true;
    // An empty listen_addresses closes TCP, and -k puts the socket in dir_. fsync=off gives up
    // crash durability for speed. settings_ comes last, so it can override these.
    return Shell(asPostgres_ + bin_ + "pg_ctl -D " + dir_ + "/data -l " + dir_ +
                 "/server.log -w -t 60 -o \"-k " + dir_ + " -c listen_addresses= -c fsync=off " +
                 settings_ + "\" start >/dev/null");
}

void OwnPostgres::StopImmediately() {
    if (dir_.empty()) return;
    Shell(asPostgres_ + bin_ + "pg_ctl -D " + dir_ + "/data -m immediate stop >/dev/null 2>&1");
}

void OwnPostgres::StopFast() {
    if (dir_.empty()) return;
    Shell(asPostgres_ + bin_ + "pg_ctl -D " + dir_ + "/data -m fast -w stop >/dev/null 2>&1");
}

bool OwnPostgres::Promote() {
    return Shell(asPostgres_ + bin_ + "pg_ctl -D " + dir_ + "/data -w -t 60 promote >/dev/null");
}

std::string OwnPostgres::Log() const { return ReadFile(dir_ + "/server.log"); }

std::string OwnPostgres::Conninfo() const {
    return "host=" + dir_ + " dbname=postgres user=tarvolent";
}

std::string OwnPostgres::NativeString() const {
    return "Provider=PostgreSQL;Data Source={" + Conninfo() + "};";
}

std::string OwnPostgres::OdbcString() const {
    // Servername is a directory, so the port only picks the socket file .s.PGSQL.5432 in it.
    return "Driver={PostgreSQL Unicode};Servername=" + dir_ +
           ";Port=5432;Database=postgres;Username=tarvolent;";
}

std::string OwnPostgres::SocketPath() const { return dir_ + "/.s.PGSQL.5432"; }

int OwnPostgres::ServerPid() const {
    // The first line of postmaster.pid.
    std::ifstream file(dir_ + "/data/postmaster.pid");
    int pid = 0;
    if (!(file >> pid)) return 0;
    return pid;
}

}  // namespace test_support

/*
 * Helps tests wait for a state, keep files in a directory of their own, run programs and use
 * short-lived PostgreSQL roles. A PgRole takes its name from UniqueName() and sends each statement
 * through AsAdmin(), which opens a new connection from TARVOLENT_PG_CONNINFO every time.
 */
#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "ado/ado.h"

namespace test_support {

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    // The state is checked before the clock, so one that already holds succeeds even with a bound
    // of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TempDir::TempDir() {
    // mkdtemp() overwrites the six X in place, so it needs a writable string.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarvolent-case.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken rights off the directory; without the owner's rights remove_all()
    // could not empty it.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool HaveServers() { return Env("TARVOLENT_TEST_SERVERS") == "1"; }

std::string UniqueName(const std::string& stem) {
    static std::atomic<int> counter{0};
    // The process id separates concurrent processes, the counter calls within one: "t" in process
    // 42 gives t_42_0, then t_42_1.
    return stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {

void AsAdmin(const std::string& statement) {
    ado::ConnectionPtr admin = ado::Connection::Create();
    admin->Open("Provider=PostgreSQL;Data Source={" + Env("TARVOLENT_PG_CONNINFO") + "};", "", "");
    admin->Execute(statement, nullptr, -1);
    admin->Close();
}

std::string Literal(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        // A quote inside the text is doubled: it's becomes 'it''s'.
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

}  // namespace

PgRole::PgRole(const std::string& stem, std::string password)
    : name_(UniqueName(stem)), password_(std::move(password)) {
    AsAdmin("CREATE ROLE " + name_ + " LOGIN PASSWORD " + Literal(password_));
    AsAdmin("GRANT ALL ON SCHEMA public TO " + name_);
}

PgRole::~PgRole() {
    try {
        // PostgreSQL refuses to drop a role that still owns objects or holds grants, such as the
        // one on schema public, so those go first.
        AsAdmin("DROP OWNED BY " + name_);
        AsAdmin("DROP ROLE " + name_);
    } catch (...) {
        // A server gone at the end of a run drops it with itself.
    }
}

int RunProgram(const std::vector<std::string>& args, std::string& out) {
    int fds[2];
    if (args.empty() || ::pipe(fds) != 0) return -1;
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // Reading to the end comes before waitpid(): a child with more output than the pipe holds
    // would otherwise block and never exit.
    out.clear();
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace test_support

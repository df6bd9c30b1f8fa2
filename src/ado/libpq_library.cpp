/*
 * Resolves the client library's functions by name at run time into a table of pointers. The first
 * TryLoad or Load runs Open once, and its outcome, table or reason, is kept for the life of the
 * process. TryLoad reports a failure as nullptr, Load as an exception.
 */
#include "ado/libpq_library.h"

#include <dlfcn.h>

#include "ado/data_access_error.h"

namespace ado::libpq {

namespace {

struct Loaded {
    std::optional<Functions> functions;
    std::string why;
};

Loaded LoadOnce() {
    Loaded loaded;
    loaded.functions = Open(kLibraryName, loaded.why);
    return loaded;
}

// The static is initialised once even when several threads arrive together. A failure is kept too:
// later calls get the same reason without another dlopen.
const Loaded& Library() {
    static const Loaded loaded = LoadOnce();
    return loaded;
}

}  // namespace

std::optional<Functions> Open(const char* libraryName, std::string& why) {
    // Local: its symbols serve only through the table, and never stand in for another
    // library's. Never closed: results and connections may live to the program's end.
    void* handle = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        why = error != nullptr ? error : libraryName;
        return std::nullopt;
    }
    Functions functions;
// Expanded for each listed function, so the first missing symbol ends Open with its name in why,
// and the partly filled table is dropped.
#define TARVOLENT_LIBPQ_LOOKUP(name)                                              \
    functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
    if (functions.name == nullptr) {                                              \
        why = std::string(libraryName) + " lacks " #name;                         \
        ::dlclose(handle);                                                        \
        return std::nullopt;                                                      \
    }
    TARVOLENT_LIBPQ_FUNCTIONS(TARVOLENT_LIBPQ_LOOKUP)
#undef TARVOLENT_LIBPQ_LOOKUP
    return functions;
}

const Functions* TryLoad(std::string* why) {
    const Loaded& loaded = Library();
    if (!loaded.functions) {
        if (why != nullptr) *why = loaded.why;
        return nullptr;
    }
    // Points into the static in Library, so callers may keep it.
    return &*loaded.functions;
}

const Functions& Load() {
    std::string why;
    if (const Functions* functions = TryLoad(&why)) return *functions;
    throw DataAccessError(kErrProviderNotFound,
                          "The PostgreSQL client library could not be loaded: " + why);
}

}  // namespace ado::libpq

// Placeholder until the provider lands; replaced in the same series of commits.
#include "session/providers.h"
namespace ado::detail {
std::unique_ptr<Backend> OpenOdbc(const std::string&, const std::string&, const std::string&) {
    throw DataAccessError(kErrProviderNotFound,
                          "Provider cannot be found. It may not be properly installed.");
}
}  // namespace ado::detail

// The provider contract on the roads that need no server.
#include "contract/provider_contract.h"

namespace contract_test {

INSTANTIATE_TEST_SUITE_P(Local, ProviderContract,
                         ::testing::ValuesIn(test_support::LocalProviderPaths()),
                         [](const auto& info) { return info.param.name; });

}  // namespace contract_test

// The provider contract on the roads through the test servers and the ODBC drivers.
#include "contract/provider_contract.h"

namespace contract_test {

INSTANTIATE_TEST_SUITE_P(Servers, ProviderContract,
                         ::testing::ValuesIn(test_support::ServerProviderPaths()),
                         [](const auto& info) { return info.param.name; });

}  // namespace contract_test

// The contract every provider keeps, one suite over the rows of support/provider_paths.h. The
// core tests instantiate it for the rows without a server, the database tests for the rest.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ado/ado.h"
#include "support/provider_paths.h"
#include "support/test_support.h"

namespace contract_test {

class ProviderContract : public ::testing::TestWithParam<test_support::ProviderPath> {
  protected:
    void SetUp() override;
    void TearDown() override;

    const test_support::ProviderPath& Path() const { return GetParam(); }
    const test_support::Engine& Sql() const { return *GetParam().engine; }

    // A new connection of this path.
    ado::ConnectionPtr Open() const;
    // A table or view name of this test, quoted by Quoted(); dropped at the end.
    std::string Table(const std::string& stem);
    std::string View(const std::string& stem);

    void Run(const std::string& sql);
    ado::RecordsetPtr Query(const std::string& sql);
    // The text of the first value of the first row.
    std::string Scalar(const std::string& sql);
    // The connection still answers.
    void ExpectUsable();
    // `name` as one identifier of the engine's SQL; two texts joined in it.
    std::string Quoted(const std::string& name) const;
    std::string Joined(const std::string& a, const std::string& b) const;

    test_support::TempDir dir_;
    ado::ConnectionPtr conn_;

  private:
    std::vector<std::string> tables_, views_;
};

// `name` as one SQL identifier.
std::string Quoted(const std::string& name);

// The error the action raised; a failure of the test when it raised none.
template <class F>
ado::DataAccessError ErrorOf(F&& action) {
    try {
        action();
    } catch (const ado::DataAccessError& error) {
        return error;
    }
    ADD_FAILURE() << "no error raised";
    return ado::DataAccessError(0, "");
}

// The code the action raised, 0 when it raised none.
template <class F>
std::uint32_t CodeOf(F&& action) {
    try {
        action();
    } catch (const ado::DataAccessError& error) {
        return error.Code();
    }
    return 0;
}

}  // namespace contract_test

// The one kind of failure the data access layer raises.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ado {

// Codes the layer and its providers raise.
constexpr std::uint32_t kErrUnspecified = 0x80004005;     // connection failures
constexpr std::uint32_t kErrInvalidPointer = 0x80004003;  // operation on a missing object
constexpr std::uint32_t kErrTypeMismatch = 0x80020005;
constexpr std::uint32_t kErrObjectClosed = 0x800A0E78;      // operation on a closed object
constexpr std::uint32_t kErrProviderNotFound = 0x800A0E7A;  // unknown provider
constexpr std::uint32_t kErrNoCurrentRecord = 0x800A0BCD;   // BOF or EOF is true
constexpr std::uint32_t kErrItemNotFound = 0x800A0CC1;      // no field of that name or index
constexpr std::uint32_t kErrInCommand = 0x80040E14;         // error in the command text
constexpr std::uint32_t kErrNoSuchTable = 0x80040E37;
constexpr std::uint32_t kErrIntegrityViolation = 0x80040E2F;
constexpr std::uint32_t kErrPermissionDenied = 0x80040E09;

// The first and last code of the provider (interface-specific) range.
constexpr std::uint32_t kProviderRangeFirst = 0x80040201;
constexpr std::uint32_t kProviderRangeLast = 0x8004FFFF;

inline bool IsProviderRange(std::uint32_t code) {
    return code >= kProviderRangeFirst && code <= kProviderRangeLast;
}

// The system's text for a code, or the fall-back text for codes without one.
std::string ErrorMessageForCode(std::uint32_t code);

class DataAccessError : public std::runtime_error {
  public:
    DataAccessError(std::uint32_t code, std::string description);
    std::uint32_t Code() const { return code_; }
    const std::string& Description() const { return description_; }
    std::string Message() const { return ErrorMessageForCode(code_); }

  private:
    std::uint32_t code_;
    std::string description_;
};

}  // namespace ado

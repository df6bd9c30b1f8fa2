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

// What a server says about an error beside its primary message.
struct ErrorDiagnostics {
    std::string detail;  // PostgreSQL's DETAIL
    std::string hint;    // PostgreSQL's HINT
    // Where in the statement text given to Execute the error is: a character offset from 0
    // (characters, not bytes), or -1 when the provider names no place.
    long position = -1;
};

class DataAccessError : public std::runtime_error {
  public:
    DataAccessError(std::uint32_t code, std::string description);
    DataAccessError(std::uint32_t code, std::string description, ErrorDiagnostics diagnostics);
    std::uint32_t Code() const { return code_; }
    const std::string& Description() const { return description_; }
    std::string Message() const { return ErrorMessageForCode(code_); }
    const ErrorDiagnostics& Diagnostics() const { return diagnostics_; }

  private:
    std::uint32_t code_;
    std::string description_;
    ErrorDiagnostics diagnostics_;
};

}  // namespace ado

/*
 * Turns error codes into message texts and builds the exception that carries a code, a description
 * and optional server diagnostics.
 */
#include "ado/data_access_error.h"

#include <array>
#include <cstdio>

namespace ado {

namespace {

struct CodeText {
    std::uint32_t code;
    const char* text;
};

// The system's texts for the codes this layer raises itself; every other code takes one of
// the two fall-back forms.
constexpr std::array kSystemTexts{
    CodeText{kErrUnspecified, "Unspecified error"},
    CodeText{kErrInvalidPointer, "Invalid pointer"},
    CodeText{kErrTypeMismatch, "Type mismatch."},
};

}  // namespace

std::string ErrorMessageForCode(std::uint32_t code) {
    for (const auto& entry : kSystemTexts) {
        if (entry.code == code) return entry.text;
    }
    char buffer[64];
    if (IsProviderRange(code)) {
        // Counted from 0x80040200, so kErrInCommand (0x80040E14) reads "IDispatch error #3092".
        std::snprintf(buffer, sizeof buffer, "IDispatch error #%d",
                      static_cast<int>(code - 0x80040200u));
    } else {
        // kErrObjectClosed lies above the provider range and so reads "Unknown error 0x800A0E78".
        std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0lX",
                      static_cast<unsigned long>(code));
    }
    return buffer;
}

// With an empty description what() falls back to the code's text, while Description() stays empty.
// The base is initialised before description_, so it reads the text before the move.
DataAccessError::DataAccessError(std::uint32_t code, std::string description)
    : std::runtime_error(description.empty() ? ErrorMessageForCode(code) : description),
      code_(code),
      description_(std::move(description)) {}

DataAccessError::DataAccessError(std::uint32_t code, std::string description,
                                 ErrorDiagnostics diagnostics)
    : DataAccessError(code, std::move(description)) {
    diagnostics_ = std::move(diagnostics);
}

}  // namespace ado

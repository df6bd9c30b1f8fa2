// Connection strings: keyword=value pairs separated by ";". Keywords are compared without
// regard to case and trimmed of blanks; a value may be braced {...} to hold ";".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {

class ConnectionString {
  public:
    using Pair = std::pair<std::string, std::string>;

    // Raises DataAccessError (unspecified error) on unbalanced braces, a pair without "=" or
    // an empty keyword. The description names the faulty piece by its place ("the 3rd piece
    // has no \"=\""), never by its text, which may be part of a password.
    static ConnectionString Parse(std::string_view text);

    const std::vector<Pair>& Pairs() const { return pairs_; }
    // The value of the first pair with that keyword.
    std::optional<std::string> Get(std::string_view keyword) const;
    bool Has(std::string_view keyword) const { return Get(keyword).has_value(); }
    // Replaces the value of every pair with that keyword, or appends a pair.
    void Set(std::string_view keyword, std::string value);
    void Remove(std::string_view keyword);
    // Joined again as "k=v;k=v". A value that Parse would trim or split, or one holding braces,
    // is braced, so that the text parses back to the same pairs.
    std::string ToString() const;

  private:
    std::vector<Pair> pairs_;
};

std::string_view TrimBlanks(std::string_view text);

// A value as a connection string holds it: as it is, or braced with every "}" doubled when
// Parse would not give it back as it is (a ";", a brace, a blank at either end). "=" and the
// empty value stay unbraced.
std::string BracedValue(std::string_view value);
// True when BracedValue braces the value.
bool ValueNeedsBraces(std::string_view value);

}  // namespace ado

// What a secret of a connection string is, in every form of connection text the program meets,
// and the connection text without it. Everything that keeps or shows a connection string (the
// list map of the INI file, connection files, the title, the status bar, the extended
// information box) takes it through StripPasswordPair first.
//
// The forms:
// - a driver string, "keyword=value" pairs split at ";" with values braced {...}: a pair is a
//   secret when its keyword names a password (PWD, Password, SSLPassword, KeyStorePassword,
//   TLSKeyPwd, PRIV_KEY_FILE_PWD, PWD2, Password3, ...: it ends in "pwd", "passwd", "password"
//   or "passphrase", digits after it aside, without regard to case);
// - a libpq conninfo or postgresql:// URI (the data source of the PostgreSQL provider, and the
//   pqopt value of the PostgreSQL ODBC driver): every option that libpq itself marks as a
//   secret (PQconninfoParse, dispchar "*": password, sslpassword);
// - the program's provider form "Provider=...;Data Source=...;": its own pairs as a driver
//   string, its data source in the form of its provider (a conninfo or URI for PostgreSQL, a
//   driver string for ODBC).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ado {

// True for a keyword of a driver string whose value is a secret.
bool IsSecretKeyword(std::string_view keyword);

// A libpq conninfo or URI without the options libpq treats as secrets, rebuilt as a conninfo of
// the other options when it held one, as it was when it held none. Nothing when libpq reads
// it as neither form.
std::optional<std::string> LibpqTextWithoutSecrets(const std::string& text);

// The connection string without any secret, in whatever form it holds one. What holds none
// comes out unchanged byte for byte, and so does every piece that is no secret: a key made of
// it (the list map) stays the key it always was. Pieces are split at every ";" outside
// braces; an empty piece after a final ";" stays, and with it the final ";". A string that
// cannot be read as pairs is split at every ";", and a secret whose brace does not close
// takes the pieces up to its "}" with it.
std::string StripPasswordPair(std::string_view connectionString);

// True when the connection string holds a secret that StripPasswordPair takes out.
bool HoldsSecret(std::string_view connectionString);

}  // namespace ado

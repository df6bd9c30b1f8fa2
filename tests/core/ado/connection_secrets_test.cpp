// What a secret of a connection string is, in each form of connection text, and the text that
// is kept without it.
#include "ado/connection_secrets.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <map>

#include "ado/connection_string.h"

namespace {

using ado::StripPasswordPair;

TEST(SecretKeyword, PasswordsOfEveryDriverAndNothingElse) {
    for (const char* secret :
         {"PWD", "pwd", " Password ", "SSLPassword", "sslpassword", "KeyStorePassword", "TLSKeyPwd",
          "PRIV_KEY_FILE_PWD", "PWD2", "Password3", "ProxyPasswd", "SSLKeyPassphrase"}) {
        EXPECT_TRUE(ado::IsSecretKeyword(secret)) << secret;
    }
    for (const char* plain : {"DSN", "UID", "User ID", "PWDX", "PasswordPrompt", "Data Source",
                              "sslkey", "passfile", "Database", ""}) {
        EXPECT_FALSE(ado::IsSecretKeyword(plain)) << plain;
    }
}

// Driver strings: the secret pieces go, every other piece stays as it was typed, in its order.
TEST(StripPasswordPair, DriverStrings) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"DSN=Sales;UID=scott;PWD=tiger", "DSN=Sales;UID=scott"},
        {"PWD=tiger;DSN=Sales", "DSN=Sales"},
        {"DSN=Sales; pwd =x;Password=y;UID=a", "DSN=Sales;UID=a"},
        {"DSN=Sales;UID=scott;", "DSN=Sales;UID=scott;"},  // final ";"
        {"DSN=Sales;PWD=x;", "DSN=Sales;"},
        {"DSN=Sales;PWDX=1", "DSN=Sales;PWDX=1"},  // another keyword
        {"", ""},
        {"PWD=x", ""},
        // A braced password holds ";" and "}}": the whole of it goes.
        {"Driver={PostgreSQL Unicode};Server=h;PWD={a;b}}c=d};UID=u",
         "Driver={PostgreSQL Unicode};Server=h;UID=u"},
        {"DSN=x;SSLPassword={k;y};KeyStorePwd=z;Port=1", "DSN=x;Port=1"},
        // The libpq options of the PostgreSQL driver.
        {"DSN=pg;pqopt={sslpassword=k3y application_name=a}", "DSN=pg;pqopt=application_name=a"},
        {"DSN=pg;pqopt={password='x y' sslmode=require}", "DSN=pg;pqopt=sslmode=require"},
        // Texts the grammar refuses: split at every ";", and a secret takes with it the pieces
        // that are the rest of it.
        {"DSN=x;PWD={a;b}c;UID=u", "DSN=x;UID=u"},
        {"DSN=x;PWD={a;b;UID=u", "DSN=x"},
        {"DSN=Sales;UID=u;PWD=semi;colon", "DSN=Sales;UID=u"},
        {"DSN=Sales;{broken", "DSN=Sales;{broken"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripPasswordPair(c.in), c.out) << c.in;
        EXPECT_EQ(ado::HoldsSecret(c.in), std::string_view(c.in) != c.out) << c.in;
    }
}

// The options libpq reads from a text, without the secrets.
std::map<std::string, std::string> LibpqOptions(const std::string& text) {
    std::map<std::string, std::string> options;
    char* error = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(text.c_str(), &error);
    if (error != nullptr) PQfreemem(error);
    if (parsed == nullptr) return options;
    for (PQconninfoOption* o = parsed; o->keyword != nullptr; ++o) {
        if (o->val != nullptr && std::string_view(o->dispchar) != "*") options[o->keyword] = o->val;
    }
    PQconninfoFree(parsed);
    return options;
}

// The provider form: its own pairs as a driver string, its data source in its provider's form.
TEST(StripPasswordPair, ProviderFormsAndTheirDataSources) {
    const struct {
        std::string in;
        std::string secret;  // must not be found in what is kept
        std::string
            dataSource;  // the data source kept; libpq forms are compared as libpq reads them
    } cases[] = {
        {"Provider=PostgreSQL;Data Source=host=h dbname=d password=s3cret;", "s3cret",
         "host=h dbname=d"},
        {"Provider=PostgreSQL;Data Source=postgresql://u:s3cret@h:5433/d?sslmode=require;",
         "s3cret", "user=u host=h port=5433 dbname=d sslmode=require"},
        {"Provider=PostgreSQL;Data Source=host=h sslpassword=k3y sslkey=/k.key;", "k3y",
         "host=h sslkey=/k.key"},
        {"Provider=PostgreSQL;Data Source={host=h password='a;b}}c' dbname=d};", "a;b}c",
         "host=h dbname=d"},
        {"Provider=PostgreSQL;Data Source=postgresql://u:pw@h/d?x=1;", "pw", ""},  // refused
        {"Provider=PostgreSQL;Data Source=host=h password='unclosed;", "unclosed", ""},
        {"Provider=ODBC;Data Source={Driver={SQLite3}};Database=/d.db;PWD={a;b}}}};UID=u};", "a;b",
         "Driver={SQLite3};Database=/d.db;UID=u"},
        {"Provider=ODBC;Data Source=Sales;Password=outer;", "outer", "Sales"},
        // A path holds no secret, whatever its name says.
        {"Provider=SQLite;Data Source=/home/me/password=1.db;", "", "/home/me/password=1.db"},
        {"Provider=PostgreSQL;Data Source=postgresql://h/d;", "", "postgresql://h/d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const std::string kept = StripPasswordPair(c.in);
        if (!c.secret.empty()) {
            EXPECT_EQ(kept.find(c.secret), std::string::npos) << kept;
        }
        const auto pairs = ado::ConnectionString::Parse(kept);
        EXPECT_EQ(pairs.Get("Provider"), ado::ConnectionString::Parse(c.in).Get("Provider"));
        const std::string dataSource = pairs.Get("Data Source").value_or("");
        if (c.in.starts_with("Provider=PostgreSQL") && !c.dataSource.empty()) {
            EXPECT_EQ(LibpqOptions(dataSource), LibpqOptions(c.dataSource)) << dataSource;
        } else {
            EXPECT_EQ(dataSource, c.dataSource);
        }
        // Taken out once, there is nothing more to take.
        EXPECT_EQ(StripPasswordPair(kept), kept);
    }
    // Without a secret the text comes back byte for byte: the keys of the list map stay.
    for (const char* plain : {"Provider=PostgreSQL;Data Source=host=h  dbname=d;",
                              "Provider=ODBC;Data Source={Driver={X};Server=h};",
                              "DSN= Sales ;UID=scott;;", "Provider=SQLite;Data Source=/a;b.db;"}) {
        EXPECT_EQ(StripPasswordPair(plain), plain);
    }
}

}  // namespace

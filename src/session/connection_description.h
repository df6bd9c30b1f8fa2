// What the Connect dialog hands back after OK.
#pragma once

#include <string>

#include "platform/secret_text.h"

enum class ConnectionKind : int {
    Provider = 0,  // the "Data sources" tab
    Dsn = 1,       // the "DSN" tab
};

struct ConnectionDescription {
    ConnectionKind kind = ConnectionKind::Provider;
    std::string providerName;
    std::string dsnName;
    std::string dataSource;
    std::string userId;
    // Kept out of core dumps and wiped once the connection is open.
    platform::SecretText password;
};

// A table's name as the table tree shows it and as opening a table by name takes it back: the
// plain name for a table that its plain name reaches, and `schema.name` for one that it does
// not (a table outside the search path, or the second of two tables of one name), each part
// quoted as SQL reads it when it needs it. Such a name can be typed into a statement as it
// stands, and it opens the one table it names.
#pragma once

#include <string>

namespace ado {

struct TableName {
    std::string schema;  // empty: the name alone, as the source resolves it
    std::string name;
};

// The name of a table as the tree shows it. `reachedByName`: the plain name reaches this
// table. A plain name that would read as a schema-qualified or quoted one is quoted whole.
std::string TableNameText(const std::string& schema, const std::string& name, bool reachedByName);

// Reads a name back: `schema.name` with each part a plain lower-case identifier or a quoted
// one (`"Sales".items`, `a."odd ""name"""`), or one quoted identifier alone; any other text
// is the name of a table as it stands, without a schema.
TableName ParseTableName(const std::string& text);

// `part` as it stands when SQL reads it so (a plain lower-case identifier that is no keyword),
// else in double quotes with its quotes doubled.
std::string IdentifierText(const std::string& part);

}  // namespace ado

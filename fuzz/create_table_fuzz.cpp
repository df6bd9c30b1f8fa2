// The table designer's CREATE TABLE builder.
//
// Properties:
//   layout   the statement is "create table <name>", "(", one line per row joined by ",", and
//            ")", lines ending with CR LF, each row line "    name type[(size)] constraint"
//   creates  for names, types, sizes and constraints a user of the designer types, SQLite
//            runs the statement and the table has the columns in their order, with their
//            declared types and NOT NULL where asked
#include <sqlite3.h>

#include <array>
#include <vector>

#include "authoring/create_table.h"
#include "fuzz_check.h"
#include "platform/text_compare.h"

namespace {

using authoring::ColumnDefinition;

constexpr std::array<std::string_view, 7> kTypes{"integer", "text", "varchar", "real",
                                                 "numeric", "blob", "char"};
constexpr std::array<std::string_view, 5> kConstraints{"", "not null", "default 0", "unique",
                                                       "not null default 1"};

std::string Name(fuzz::Input& input, const char* prefix) {
    std::string name = prefix;
    for (int n = input.Byte() % 6; n > 0; --n) {
        const std::uint8_t b = input.Byte();
        name += static_cast<char>(b & 1 ? 'a' + b % 26 : '0' + b % 10);
    }
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const bool typed = input.Byte() % 4 != 0;
    std::string table;
    std::vector<ColumnDefinition> rows;
    if (typed) {
        table = Name(input, "t_");
        for (int n = 1 + input.Byte() % 8; n > 0; --n) {
            ColumnDefinition row;
            row.name = Name(input, "c_") + "_" + std::to_string(rows.size());
            row.type = std::string(kTypes[input.Byte() % kTypes.size()]);
            const std::uint8_t sized = input.Byte() % 4;
            if (sized == 1) row.size = std::to_string(1 + input.Byte());
            if (sized == 2) row.size = std::to_string(1 + input.Byte() % 30) + ",2";
            row.constraint = std::string(kConstraints[input.Byte() % kConstraints.size()]);
            rows.push_back(row);
        }
    } else {
        table = input.Text(16);
        while (!input.Empty()) {
            rows.push_back({input.Text(8), input.Text(8), input.Text(4), input.Text(8)});
        }
    }
    const std::string statement = authoring::BuildCreateTableStatement(table, rows);

    std::string expected = "create table " + table + "\r\n(\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (i > 0) expected += ",\r\n";
        expected += "    " + r.name + " " + r.type + (r.size.empty() ? "" : "(" + r.size + ")") +
                    " " + r.constraint;
    }
    expected += "\r\n)";
    fuzz::Check(statement == expected, "layout", statement);
    if (!typed) return 0;

    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
    fuzz::Check(rc == SQLITE_OK, "creates", statement + ": " + (error ? error : ""));
    sqlite3_free(error);
    sqlite3_stmt* info = nullptr;
    sqlite3_prepare_v2(db, ("pragma table_info(" + table + ")").c_str(), -1, &info, nullptr);
    std::size_t column = 0;
    while (sqlite3_step(info) == SQLITE_ROW && column < rows.size()) {
        const auto& r = rows[column++];
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(info, 2));
        const bool notNull = sqlite3_column_int(info, 3) != 0;
        const std::string declared = r.type + (r.size.empty() ? "" : "(" + r.size + ")");
        // SQLite gives the declared type back in its own letter case.
        fuzz::Check(name == r.name && platform::EqualsNoCase(type, declared) &&
                        notNull == (r.constraint.find("not null") != std::string::npos),
                    "creates", statement + ": column " + name + " " + type);
    }
    fuzz::Check(column == rows.size(), "creates", statement + ": too few columns");
    sqlite3_finalize(info);
    sqlite3_close(db);
    return 0;
}

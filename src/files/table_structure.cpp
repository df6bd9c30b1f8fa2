/*
 * Builds the text of table definition files from a table's column metadata, and loads such files
 * back as plain text. Both writers gather the whole text in memory through AppendTableBlock and
 * hand it to one WriteFileAtomically call, so a table that fails to read still leads to a file.
 * Their result is true only when the reading and the writing both succeeded. Loading parses
 * nothing: the bytes are checked and handed over as they are.
 */
#include "files/table_structure.h"

#include <exception>

#include "ado/ado.h"
#include "files/connection_file.h"
#include "platform/atomic_file.h"
#include "platform/input_file.h"
#include "query/type_names.h"

bool AppendTableBlock(ado::Connection& connection, const std::string& table, std::string& out,
                      std::string* failure) {
    out += "Table name : " + table + "\r\n";
    try {
        ado::RecordsetPtr columns = connection.Execute(table, nullptr, ado::adCmdTable);
        ado::Fields fields = columns->GetFields();
        const long n = fields.Count();
        // The column lines gather here and reach `out` only after the last one is read and the
        // recordset is closed. A failure midway therefore leaves the name line alone, never a
        // partial column list.
        std::string block;
        for (long i = 0; i < n; ++i) {
            const ado::Field field = fields.Item(i);
            block += field.Name() + "\t\t" + GetTypeName(field.Type()) + "\t\t" +
                     std::to_string(field.DefinedSize()) + "\r\n";
        }
        columns->Close();
        out += block;
        return true;
    } catch (const ado::DataAccessError& error) {
        if (failure) *failure = error.Description().empty() ? error.Message() : error.Description();
        return false;
    } catch (const std::exception& error) {
        if (failure) *failure = error.what();
        return false;
    }
}

bool WriteTableStructureFile(ado::Connection& connection, const std::string& table,
                             const std::string& path) {
    std::string text;
    const bool complete = AppendTableBlock(connection, table, text);
    // What was read up to a failure is kept, as the user's table definition so far.
    return platform::WriteFileAtomically(path, text) && complete;
}

bool WriteAllTableStructuresFile(ado::Connection& connection,
                                 const std::vector<std::string>& tables, const std::string& path,
                                 std::vector<TableNotSaved>* notSaved) {
    std::string text;
    bool complete = true;
    for (const std::string& table : tables) {
        std::string failure;
        // A table that cannot be read keeps its name line and costs none of the others.
        if (!AppendTableBlock(connection, table, text, &failure)) {
            complete = false;
            if (notSaved) notSaved->push_back({table, failure});
        }
        // Added after a failure too. An unreadable table A before B gives "Table name : A", two
        // empty lines, then "Table name : B".
        text += "\r\n\r\n";
    }
    // The write stands first: with `complete` in front, one unreadable table would skip the write
    // altogether.
    return platform::WriteFileAtomically(path, text) && complete;
}

bool ReadTableDefinitionFile(const std::string& path, std::string& text, std::string* why) {
    std::string bytes;
    std::string reason;
    if (!platform::ReadRegularFile(path, platform::kTableDefinitionCap, bytes, &reason)) {
        if (why != nullptr) *why = reason;
        return false;
    }
    if (const std::string zero = ZeroByteReason(bytes); !zero.empty()) {
        if (why != nullptr) *why = platform::CouldNotReadText(path, zero);
        return false;
    }
    // `text` is set only after both checks, so a failed load leaves the caller's text as it was.
    text = std::move(bytes);
    return true;
}

std::string TableNotSavedText(const TableNotSaved& table) {
    return "The structure of " + table.table + " was not saved: " + table.failure;
}

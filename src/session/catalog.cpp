/*
 * Reads the tables, views and columns of a source through the ado layer and hands errors back as
 * text in the result. ReadTableNames and ReadTableColumns work on the connection they are given;
 * the session functions pick it: a closed one made on the spot when the document has none, else
 * the document's own, reached by RunOnWorker or a lease. Reading the table names also refreshes
 * the document's name completion, so that tree and editor draw on the same rows.
 */
#include "session/catalog.h"

#include <exception>

#include "ado/ado.h"
#include "ado/table_name.h"
#include "platform/text_compare.h"
#include "query/background_run.h"
#include "query/type_names.h"
#include "session/brindlex_doc.h"

bool IsTableType(std::string_view type) { return platform::EqualsNoCase(type, "TABLE"); }

namespace {

// The name must match in letter case too; an empty field set gives false.
bool HasField(ado::Fields fields, std::string_view name) {
    for (long i = 0; i < fields.Count(); ++i) {
        if (fields.Item(i).Name() == name) return true;
    }
    return false;
}

// Falls back to the message, so that an error without a description still leaves text; an empty
// `failure` would read as success.
std::string DescriptionOf(const ado::DataAccessError& error) {
    return error.Description().empty() ? error.Message() : error.Description();
}

}  // namespace

TableNames ReadTableNames(ado::Connection& connection) {
    TableNames read;
    try {
        ado::RecordsetPtr tables = connection.OpenSchema(ado::adSchemaTables);
        // A source with schemas says which tables their plain name reaches; the others are
        // named with their schema, so that two of one name are told apart and each opens.
        const bool schemas = HasField(tables->GetFields(), "TABLE_SCHEMA") &&
                             HasField(tables->GetFields(), "TABLE_VISIBLE");
        // The end is tested before the first Collect, so a source without tables gives empty lists
        // and no failure.
        while (!tables->IsEOF()) {
            const std::string type = tables->Collect("TABLE_TYPE").ToText();
            std::string name = tables->Collect("TABLE_NAME").ToText();
            const bool table = IsTableType(type);
            if (table || platform::EqualsNoCase(type, "VIEW")) {
                CatalogEntry entry;
                entry.view = !table;
                if (schemas) {
                    const ado::Variant schema = tables->Collect("TABLE_SCHEMA");
                    entry.schema = schema.IsNull() ? std::string() : schema.ToText();
                    entry.reached = tables->Collect("TABLE_VISIBLE").ToText() == "True";
                    entry.text = ado::TableNameText(entry.schema, name, entry.reached);
                } else {
                    entry.text = name;
                }
                entry.name = std::move(name);
                // Copied before the entry is moved on the next line; `names` holds tables only,
                // `entries` views as well.
                if (table) read.names.push_back(entry.text);
                read.entries.push_back(std::move(entry));
            }
            tables->MoveNext();
        }
        tables->Close();
    } catch (const ado::DataAccessError& error) {
        // Rows gathered before the error stay in `read`, so names and a failure can come back
        // together.
        read.failure = DescriptionOf(error);
    } catch (const std::exception& error) {
        read.failure = error.what();
    }
    return read;
}

TableColumns ReadTableColumns(ado::Connection& connection, const std::string& table) {
    TableColumns read;
    try {
        ado::RecordsetPtr columns = connection.Execute(table, nullptr, ado::adCmdTable);
        ado::Fields fields = columns->GetFields();
        const long n = fields.Count();
        // Set before the loop, while `ok` waits until after Close: an error at the third of five
        // fields leaves `counted` true, `ok` false and two columns in the list.
        read.counted = true;
        for (long i = 0; i < n; ++i) {
            const ado::Field field = fields.Item(i);
            ColumnDesc desc;
            desc.name = field.Name();
            desc.type = GetTypeName(field.Type());
            desc.size = std::to_string(field.DefinedSize());
            read.columns.push_back(std::move(desc));
        }
        columns->Close();
        read.ok = true;
    } catch (const ado::DataAccessError& error) {
        read.failure = DescriptionOf(error);
    } catch (const std::exception& error) {
        read.failure = error.what();
    }
    return read;
}

std::string ColumnsNotReadText(const std::string& table, const std::string& failure) {
    return "The columns of " + table + " could not be read: " + failure;
}

TableNames ReadSessionTableNames(CBrindlexDoc& document, IWorkWatcher* watcher) {
    if (!document.m_pConnection) {
        ado::Connection none;
        TableNames tables = ReadTableNames(none);
        document.Completion().Clear();
        return tables;
    }
    TableNames tables;
    try {
        // The lambda writes to this function's local, so the run must have ended before `tables`
        // is used below.
        RunOnWorker(watcher, kReadingTablesText, document, [&](ado::Connection& connection) {
            tables = ReadTableNames(connection);
            return 0;
        });
    } catch (const ado::DataAccessError& error) {
        // The connection is in use by a run that has not ended.
        tables.failure = error.Description();
    }
    // Runs after a failed or refused read too, with whatever entries there are, so completion
    // drops the old names and the kept columns.
    document.Completion().SetCatalog(tables.entries, document.NameRulesOfSource());
    return tables;
}

TableColumns ReadSessionTableColumns(CBrindlexDoc& document, IWorkWatcher* watcher,
                                     const std::string& table) {
    if (!document.m_pConnection) {
        ado::Connection none;
        return ReadTableColumns(none, table);
    }
    TableColumns columns;
    try {
        RunOnWorker(watcher, kReadingColumnsText + table, document,
                    [&](ado::Connection& connection) {
                        columns = ReadTableColumns(connection, table);
                        return 0;
                    });
    } catch (const ado::DataAccessError& error) {
        // The connection is in use by a run that has not ended: nothing is read.
        columns.failure = error.Description();
    }
    return columns;
}

bool WithSessionConnection(CBrindlexDoc& document,
                           const std::function<bool(ado::Connection&)>& work) {
    if (!document.m_pConnection) {
        ado::Connection none;
        return work(none);
    }
    try {
        // The lease lasts until `work` has returned. A false result can also be the work's own
        // answer, so it does not by itself tell that the connection was lent.
        ado::ConnectionLease lease = document.LeaseConnection();
        return work(*lease);
    } catch (const ado::DataAccessError&) {
        // The connection is in use by a run that has not ended.
        return false;
    }
}

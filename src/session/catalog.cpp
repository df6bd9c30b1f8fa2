#include "session/catalog.h"

#include "platform/text_compare.h"

bool IsTableType(std::string_view type) { return platform::EqualsNoCase(type, "TABLE"); }

#include <exception>

#include "query/type_names.h"
#include "ado/ado.h"

TableNames ReadTableNames(ado::Connection& connection) {
    TableNames read;
    try {
        ado::RecordsetPtr tables = connection.OpenSchema(ado::adSchemaTables);
        while (!tables->IsEOF()) {
            const std::string type = tables->Collect("TABLE_TYPE").ToText();
            const std::string name = tables->Collect("TABLE_NAME").ToText();
            if (IsTableType(type)) read.names.push_back(name);
            tables->MoveNext();
        }
        tables->Close();
    } catch (const ado::DataAccessError& error) {
        read.failure = error.Description().empty() ? error.Message() : error.Description();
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
    } catch (const ado::DataAccessError&) {
    } catch (const std::exception&) {
    }
    return read;
}

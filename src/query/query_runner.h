// Runs one statement on the session's connection and presents its rows within the record
// and value-length limits.
#pragma once

#include <string>
#include <vector>

#include "query/presentation.h"

class CBrindlexDoc;

// One column of the last result that reached its header.
struct ColumnDesc {
    std::string name;
    std::string type;  // GetTypeName of the column's data type
    std::string size;  // defined size in decimal
};

// How a failing statement is told to the user: a message box with the error's description as
// text and its message as caption, information icon, owned by no window.
class IErrorDisplay {
public:
    virtual ~IErrorDisplay() = default;
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;
};

class CQueryRunner {
public:
    explicit CQueryRunner(CBrindlexDoc& session) : session_(session) {}

    // N > 0 rows presented; 0 for an empty statement, a statement without result set or a
    // record limit of 0; -1 for a failure. With `errors` given, a failure is shown there.
    int RunQuery(const std::string& statement, CPresentation& presentation,
                 IErrorDisplay* errors);

    int GetColumnCount() const { return static_cast<int>(m_pColumns.size()); }
    const std::vector<ColumnDesc>& GetColumnDescs() const { return m_pColumns; }
    void SetMaxRecords(int n) { m_nMaxRecords = n; }
    void SetMaxDataLength(int n) { m_nMaxDataLength = n; }

    int m_nMaxRecords = 70;
    int m_nMaxDataLength = 40;

private:
    CBrindlexDoc& session_;
    std::vector<ColumnDesc> m_pColumns;
};

// The name of a data type number.
std::string GetTypeName(long type);

// The data access layer: the few objects the program needs to open a data source, run a
// statement, walk its rows forward only and read the catalog. Every failure is a
// DataAccessError carrying a 32-bit code, the provider's description and the message for
// the code.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ado/data_access_error.h"
#include "ado/variant.h"
#include "platform/secret_text.h"
#include "sql/dialect.h"

namespace ado {

// Data type numbers a user of the original component sees for a column.
enum DataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

// Defined size reported for long (unbounded) text and binary columns.
constexpr long kLongDefinedSize = 2147483647;

// Execute options.
constexpr long adCmdUnspecified = -1;
constexpr long adCmdTable = 2;
// OpenSchema query kinds.
constexpr int adSchemaTables = 20;

// What a provider knows of one result column.
struct ColumnInfo {
    std::string name;
    int type = adEmpty;
    long definedSize = 0;
};

// The data block of a COPY ... FROM STDIN, which the provider asks for piece by piece while
// the statement runs.
class CopyInSource {
  public:
    virtual ~CopyInSource() = default;
    // The next bytes of the data in `chunk`; false once the data has ended.
    virtual bool Read(std::string& chunk) = 0;
    // The rows the statement copied, once the database has taken the data.
    virtual void Copied(long long rows) = 0;
};
// What a connection whose link to the server is gone took with it: nothing open
// (`Idle`), a transaction whose work the server rolled back (`Transaction`), or a commit
// that was under way, whose outcome the client cannot know (`Commit`).
enum class ConnectionLoss : std::uint8_t { None, Idle, Transaction, Commit };

// What the server said beside a statement's results: a NOTICE or WARNING it raised.
struct ServerNotice {
    std::string severity;  // as the server names it ("NOTICE", "WARNING", ...)
    std::string message;   // its primary message
};

namespace detail {

class Cursor;

// A provider's statements sent ahead of their results: each statement is sent with a sync
// point of its own, so it keeps its own result and error as if it ran alone, while the next
// ones are already on their way to the server.
class Pipeline {
  public:
    virtual ~Pipeline() = default;
    virtual bool Takes(std::string_view statement) const = 0;
    virtual bool HasRoom(std::size_t bytes) const = 0;
    virtual void Send(const std::string& statement) = 0;
    virtual std::size_t InFlight() const = 0;
    virtual std::unique_ptr<Cursor> TakeResult() = 0;
    virtual void End() = 0;
};

// A provider's forward-only result. Columns are known once the cursor exists; Fetch moves to
// the next row (the first call to the first row).
class Cursor {
  public:
    virtual ~Cursor() = default;
    // False for a statement that returned no result set.
    virtual bool HasResultSet() const = 0;
    virtual const std::vector<ColumnInfo>& Columns() const = 0;
    virtual bool Fetch() = 0;
    virtual Variant Value(std::size_t column) = 0;
    // Appends the value's text (the same text as Value(column).ToText()); providers override
    // it to skip the variant on the hot path.
    virtual void AppendText(std::size_t column, std::string& out);
    // Stops reading: a cursor closed in the middle of a large result must not read the rest.
    virtual void Close() = 0;
};

// A provider's open connection.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<Cursor> Execute(const std::string& statement) = 0;
    // The same, for a caller that reads at most `rowsWanted` rows of the result: a provider
    // that reads rows ahead reads no more than that ahead, and the result may end there.
    virtual std::unique_ptr<Cursor> ExecuteReading(const std::string& statement,
                                                   std::size_t /*rowsWanted*/) {
        return Execute(statement);
    }
    // The whole table `name`, the name quoted as one identifier (PostgreSQL: a name as the
    // table tree shows it, its schema and name each quoted as one identifier).
    virtual std::unique_ptr<Cursor> OpenTable(const std::string& name) = 0;
    // One row per table: TABLE_NAME, TABLE_TYPE; PostgreSQL also TABLE_SCHEMA and
    // TABLE_VISIBLE (the plain name reaches the table).
    virtual std::unique_ptr<Cursor> OpenTables() = 0;
    virtual void Close() = 0;
    // Asks the statement running on another thread to stop; it then fails with the
    // provider's own message. Safe from any thread while the backend is open; does nothing
    // when no statement runs.
    virtual void Cancel() = 0;
    // How the database reads quotes, names and comments.
    virtual sql::Dialect Dialect() const { return sql::Dialect::Common; }
    // True for a provider that feeds COPY ... FROM STDIN from a CopyInSource.
    virtual bool TakesCopyData() const { return false; }
    virtual void SetCopyInSource(std::shared_ptr<CopyInSource> /*source*/) {}
    // After a failure: whether the link to the server is gone, and what went with it.
    virtual ConnectionLoss Loss() const { return ConnectionLoss::None; }
    // What the server said beside the results of the last statement, in its order; each
    // notice is handed out once. A new statement starts an empty list.
    virtual std::vector<ServerNotice> TakeNotices() { return {}; }
    // Whether the data source holds a transaction of this connection open, as the driver
    // knows it (never guessed from the statements' text).
    virtual bool InTransaction() { return false; }
    // Ends the open transaction: its work is kept (`commit`) or undone.
    virtual void EndTransaction(bool commit) = 0;
    // Cuts the link to the server, so that a statement waiting for it on another thread fails
    // at once and the backend is lost. Safe from any thread while the backend is open.
    // Without a link of its own to cut, a backend cancels.
    virtual void Abort() { Cancel(); }
    // The statements sent ahead of their results, or null for a provider that sends one
    // statement at a time.
    virtual Pipeline* StatementPipeline() { return nullptr; }
};

}  // namespace detail

class Recordset;
class Field;

// A reference-counted handle: an operation through a handle that holds nothing raises the
// invalid-pointer error instead of crashing.
template <class T>
class Ptr {
  public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    explicit Ptr(std::shared_ptr<T> p) : p_(std::move(p)) {}
    // A pointer to a const object from one to the same object.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(const Ptr<U>& other) : p_(other.p_) {}
    T* operator->() const {
        if (!p_) throw DataAccessError(kErrInvalidPointer, "");
        return p_.get();
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_.get(); }
    void Release() { p_.reset(); }

  private:
    template <class U>
    friend class Ptr;
    std::shared_ptr<T> p_;
};

class Connection;
using ConnectionPtr = Ptr<Connection>;
using RecordsetPtr = Ptr<Recordset>;

// Statements sent ahead of their results on one connection (PostgreSQL's pipeline), for a run
// of many statements over a far link: each keeps its own result, error and transaction
// behaviour, as if it ran alone, but the run does not wait a round trip for each. The number
// and bytes of statements in flight are bounded, so memory stays flat however many are sent.
class StatementPipeline {
  public:
    explicit StatementPipeline(Connection& connection, detail::Pipeline& pipeline)
        : connection_(connection), pipeline_(pipeline) {}
    // True when `statement` may go through the pipeline: one command that the pipeline
    // carries. Anything else (COPY, several commands in one text, a plain read that is read
    // through a cursor of its own) runs alone, after End.
    bool Takes(std::string_view statement) const { return pipeline_.Takes(statement); }
    // True when a statement of `bytes` may be sent before the oldest result is taken.
    bool HasRoom(std::size_t bytes) const { return pipeline_.HasRoom(bytes); }
    // Sends `statement` after those in flight. A link that fails makes its result fail.
    void Send(const std::string& statement) { pipeline_.Send(statement); }
    std::size_t InFlight() const { return pipeline_.InFlight(); }
    // The result of the oldest statement in flight, as Execute gives it (its rows one at a
    // time); its failure raises. The rows not read are dropped when the next result is taken.
    RecordsetPtr TakeResult();
    // Reads and drops what is still in flight and leaves the pipeline: the connection then
    // runs statements one at a time again.
    void End() { pipeline_.End(); }

  private:
    friend class Connection;
    Connection& connection_;
    detail::Pipeline& pipeline_;
};

class Field {
  public:
    Field(Recordset* owner, std::size_t index) : owner_(owner), index_(index) {}
    std::string Name() const;
    int Type() const;
    long DefinedSize() const;
    // The value of this column in the current row.
    Variant Value() const;
    // The value's text, as Value().ToText(), appended to `out`. The path of every cell of a
    // result: inline, one test when the recordset stands on a row.
    void AppendText(std::string& out) const;

  private:
    void AppendTextChecked(std::string& out) const;
    Recordset* owner_;
    std::size_t index_;
};

class Fields {
  public:
    explicit Fields(Recordset* owner) : owner_(owner) {}
    long Count() const;
    // By index from 0.
    Field Item(long index) const;
    // By name, compared without regard to case.
    Field Item(std::string_view name) const;

  private:
    Recordset* owner_;
};

// A forward-only recordset, positioned on its first row when it comes from Execute. The first
// row is read when the recordset is first asked for a row, so a recordset read only for its
// fields (a table's columns) fetches no row.
class Recordset {
  public:
    explicit Recordset(std::unique_ptr<detail::Cursor> cursor);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool IsOpen() const { return cursor_ != nullptr && cursor_->HasResultSet(); }
    // The EOF property; on a recordset without result set it raises the closed-object error.
    bool IsEOF() const;
    void MoveNext();
    void Close();
    Fields GetFields();
    Variant Collect(std::string_view fieldName);

  private:
    friend class Field;
    friend class Fields;
    friend class Connection;
    // Its connection closes: the rows not read are gone, and every operation after raises
    // the closed-object error.
    void CloseWithConnection();
    const ColumnInfo& Column(std::size_t index) const;
    detail::Cursor& OpenCursor() const;
    void CheckRow() const;
    void Start() const;

    std::unique_ptr<detail::Cursor> cursor_;
    mutable bool started_ = false;
    mutable bool eof_ = true;
    // The cursor while the recordset stands on a row, else null: what a cell reads through.
    mutable detail::Cursor* onRow_ = nullptr;
};

inline void Field::AppendText(std::string& out) const {
    if (detail::Cursor* cursor = owner_->onRow_) {
        cursor->AppendText(index_, out);
        return;
    }
    AppendTextChecked(out);
}

class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static ConnectionPtr Create();

    // options: 0 (synchronous) is the only one the program uses. The password goes to the
    // provider from the secret it is held in, through no copy of its own in the heap.
    void Open(const std::string& connectionString, const std::string& userId,
              const platform::SecretText& password, long options = 0);
    void Open(const std::string& connectionString, const std::string& userId,
              const std::string& password, long options = 0) {
        Open(connectionString, userId, platform::SecretText(password), options);
    }
    void Open(const std::string& connectionString, const std::string& userId, const char* password,
              long options = 0) {
        Open(connectionString, userId, platform::SecretText(password), options);
    }
    void Close();
    bool IsOpen() const { return backend_ != nullptr; }
    // options adCmdUnspecified: `text` is a statement; adCmdTable: `text` is a table name.
    // recordsAffected may be null; it is never written by the providers here.
    RecordsetPtr Execute(const std::string& text, long* recordsAffected, long options);
    // The same for a caller that reads at most `rowsWanted` rows (0: all): no more rows are
    // read ahead than that, and the result may end there.
    RecordsetPtr Execute(const std::string& text, long* recordsAffected, long options,
                         std::size_t rowsWanted);
    RecordsetPtr OpenSchema(int schema);
    // Stops the statement that another thread runs on this connection (sqlite3_interrupt,
    // PQcancel, SQLCancel); the only member that may be called while another thread uses the
    // connection. Does nothing on a closed connection.
    void Cancel();
    // How the open connection's database reads quotes, names and comments (Common when
    // closed).
    sql::Dialect Dialect() const;
    // True when the open connection feeds COPY ... FROM STDIN from a CopyInSource (native
    // PostgreSQL); elsewhere no data reaches such a statement.
    bool TakesCopyData() const;
    // The data for the statement executed next, if it is a COPY ... FROM STDIN (without, such
    // a statement fails). The provider takes the source over as that statement starts and
    // reads it on the thread that runs the statement, for as long as the statement runs.
    void SetCopyInSource(std::shared_ptr<CopyInSource> source);
    // After a failed operation: whether the link to the server was lost (None on a closed
    // connection, and for a provider without a link).
    ConnectionLoss Loss() const;
    // What the server said beside the last statement's results (see ServerNotice), each once;
    // empty on a closed connection.
    std::vector<ServerNotice> TakeNotices();
    // Whether a transaction of this connection is open (PostgreSQL's transaction status,
    // SQLite's autocommit mode, ODBC's autocommit attribute off); false on a closed connection.
    bool InTransaction();
    // Commits (`commit`) or rolls back the open transaction; a failure raises.
    void EndTransaction(bool commit);
    // Cuts the link to the server: what waits for it on another thread fails at once, and the
    // connection is lost (only Close is left to do). For a statement that a Cancel did not
    // stop in time; safe from any thread as Cancel is.
    void Abort();
    // The statements sent ahead of their results, when the open connection's provider offers
    // them (native PostgreSQL); null otherwise, and on a closed connection.
    StatementPipeline* Pipeline();

  private:
    friend class StatementPipeline;
    detail::Backend& OpenBackend() const;
    void SetBackend(std::unique_ptr<detail::Backend> backend);
    RecordsetPtr Track(std::unique_ptr<detail::Cursor> cursor);
    void CloseRecordsets();
    std::unique_ptr<detail::Backend> backend_;
    // The recordsets opened on this connection that may still be open.
    std::vector<std::weak_ptr<Recordset>> recordsets_;
    // Guards backend_ against a Cancel while Open or Close replaces it.
    std::mutex cancelGuard_;
    std::unique_ptr<StatementPipeline> pipeline_;
};

}  // namespace ado

/*
 * Opens a database through a SQLite, PostgreSQL or ODBC backend and hands its results out as
 * recordsets with ADO's error texts. Connection picks the backend from the connection string; what
 * the backend runs comes back as a cursor, which Track wraps in a Recordset, and Field reads the
 * current row through that Recordset. The first row is fetched only when something asks for a row
 * or for the end. Connection keeps weak references to its recordsets, so that it can close those
 * still alive before it closes the backend.
 */
#include "ado/ado.h"

#include "ado/connection_string.h"
#include "ado/providers/providers.h"
#include "platform/text_compare.h"

namespace ado {

namespace {

const char kClosedText[] = "Operation is not allowed when the object is closed.";
const char kOpenText[] = "Operation is not allowed when the object is open.";
const char kNoRecordText[] =
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
    "requires a current record.";
const char kProviderNotFoundText[] = "Provider cannot be found. It may not be properly installed.";
constexpr std::uint32_t kErrObjectOpen = 0x800A0E79;

[[noreturn]] void RaiseClosed() { throw DataAccessError(kErrObjectClosed, kClosedText); }

bool IsOdbcProviderName(std::string_view name) {
    return platform::EqualsNoCase(name, "ODBC") || platform::EqualsNoCase(name, "MSDASQL") ||
           platform::EqualsNoCase(name, "MSDASQL.1");
}

// The driver manager's string for "Provider=ODBC;Data Source=...": a bare name is a DSN, a
// text with "=" is a driver connection string; other pairs of the string go along.
std::string OdbcStringOfProviderForm(const ConnectionString& cs) {
    // "Data Source=sales;Database=x" gives "DSN=sales", then ";" and the remaining pair, while a
    // source such as "Driver={A};Server=b" is taken as it stands. Without a data source only the
    // remaining pairs are returned.
    std::string dataSource = cs.Get("Data Source").value_or("");
    std::string out = dataSource.find('=') != std::string::npos
                          ? dataSource
                          : (dataSource.empty() ? "" : "DSN=" + dataSource);
    ConnectionString rest = cs;
    // Open hands the user and password to OpenOdbc as arguments of their own, so they are left out
    // of the string here.
    for (const char* key : {"Provider", "Data Source", "User ID", "Password"}) rest.Remove(key);
    std::string extra = rest.ToString();
    if (!extra.empty()) {
        if (!out.empty() && out.back() != ';') out += ';';
        out += extra;
    }
    return out;
}

}  // namespace

// Built once, on the first call, so the reference stays good for later callers. The names are ones
// that Connection::Open accepts as Provider.
const std::vector<ProviderInfo>& BuiltInProviders() {
    static const std::vector<ProviderInfo> providers{
        {"SQLite", "Embedded SQLite database file: choose or type the file", 1},
        {"PostgreSQL",
         "PostgreSQL server: a libpq conninfo such as host=localhost dbname=sales, or a "
         "postgresql:// URI",
         1},
        {"ODBC",
         "ODBC data source: type a DSN name, or a driver connection string such as "
         "Driver={SQLite3};Database=sales.db",
         1},
    };
    return providers;
}

namespace detail {

void Cursor::AppendText(std::size_t column, std::string& out) { Value(column).AppendText(out); }

namespace {
// The cursor of a statement that returns no rows. Since HasResultSet is false,
// Recordset::OpenCursor raises the closed error for any use of rows or fields, yet
// Recordset::Close still succeeds because it asks only whether there is a cursor.
class NoResultCursor final : public Cursor {
  public:
    bool HasResultSet() const override { return false; }
    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch() override { return false; }
    Variant Value(std::size_t) override { return {}; }
    void Close() override {}

  private:
    std::vector<ColumnInfo> columns_;
};
}  // namespace

std::unique_ptr<Cursor> NoResultSet() { return std::make_unique<NoResultCursor>(); }

// Doubles each quote character inside the name: with a double quote, a"b becomes "a""b". An empty
// name gives just the two quotes. The reserve covers the outer quotes; doubled ones may make the
// string grow.
std::string QuoteIdentifier(const std::string& name, char quote) {
    std::string out;
    out.reserve(name.size() + 2);
    out += quote;
    for (char c : name) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

}  // namespace detail

// ---- Field / Fields -------------------------------------------------------------------

std::string Field::Name() const { return owner_->Column(index_).name; }
// Column descriptions need an open result set but no current row, so reading them does not fetch
// the first row as Value does.
int Field::Type() const { return owner_->Column(index_).type; }
long Field::DefinedSize() const { return owner_->Column(index_).definedSize; }

Variant Field::Value() const {
    // Fetches the first row if none was asked for yet and raises past the end, so the cursor is
    // read only after that check.
    owner_->CheckRow();
    return owner_->OpenCursor().Value(index_);
}

void Field::AppendTextChecked(std::string& out) const {
    // Not on a row: raises what CheckRow and OpenCursor raise.
    owner_->CheckRow();
    owner_->OpenCursor().AppendText(index_, out);
}

long Fields::Count() const { return static_cast<long>(owner_->OpenCursor().Columns().size()); }

Field Fields::Item(long index) const {
    const auto count = owner_->OpenCursor().Columns().size();
    // Indexes count from zero: with three columns 0 to 2 are found, and 3 or -1 raises.
    if (index < 0 || static_cast<std::size_t>(index) >= count) {
        throw DataAccessError(
            kErrItemNotFound,
            "Item cannot be found in the collection corresponding to the requested name or "
            "ordinal.");
    }
    return Field(owner_, static_cast<std::size_t>(index));
}

Field Fields::Item(std::string_view name) const {
    const auto& columns = owner_->OpenCursor().Columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The first match wins, so a later column whose name differs only in case, or not at all,
        // can be reached by index alone.
        if (platform::EqualsNoCase(columns[i].name, name)) return Field(owner_, i);
    }
    throw DataAccessError(kErrItemNotFound,
                          "Item cannot be found in the collection corresponding to the requested "
                          "name or ordinal.");
}

// ---- Recordset ------------------------------------------------------------------------

Recordset::Recordset(std::unique_ptr<detail::Cursor> cursor) : cursor_(std::move(cursor)) {}

// Does the first fetch, once. OpenCursor comes before the started_ test so that a closed recordset
// raises even after it was started. started_ is set before Fetch, so a fetch that throws is not
// repeated by the next call.
void Recordset::Start() const {
    auto& cursor = OpenCursor();
    if (started_) return;
    started_ = true;
    eof_ = !cursor.Fetch();
    onRow_ = eof_ ? nullptr : &cursor;
}

Recordset::~Recordset() {
    if (cursor_) {
        try {
            cursor_->Close();
        } catch (...) {
            // Releasing never fails: whatever the provider says while stopping is dropped.
        }
    }
}

// A released cursor and a statement without a result set raise the same error.
detail::Cursor& Recordset::OpenCursor() const {
    if (!cursor_ || !cursor_->HasResultSet()) RaiseClosed();
    return *cursor_;
}

const ColumnInfo& Recordset::Column(std::size_t index) const {
    return OpenCursor().Columns().at(index);
}

void Recordset::CheckRow() const {
    Start();
    if (eof_) throw DataAccessError(kErrNoCurrentRecord, kNoRecordText);
}

// onRow_ answers at once while a row is current. After Close eof_ is true, but this still raises,
// because Start goes through OpenCursor first.
bool Recordset::IsEOF() const {
    if (onRow_) return false;
    Start();
    return eof_;
}

void Recordset::MoveNext() {
    // On a recordset nobody has read yet, CheckRow fetches row one and the Fetch below goes on to
    // row two. At the end it raises instead of fetching again.
    if (!onRow_) CheckRow();
    onRow_ = nullptr;
    eof_ = !cursor_->Fetch();
    if (!eof_) onRow_ = cursor_.get();
}

void Recordset::Close() {
    if (!cursor_) RaiseClosed();
    // The cursor is moved out and the state set first, so the recordset counts as closed even when
    // the provider's Close throws. That error reaches the caller, and a second Close raises.
    auto cursor = std::move(cursor_);
    started_ = true;
    eof_ = true;
    onRow_ = nullptr;
    cursor->Close();
}

// Unlike Close, accepts a recordset that is already closed and lets no error out, so one failing
// cursor does not keep CloseRecordsets from reaching the others.
void Recordset::CloseWithConnection() {
    if (!cursor_) return;
    auto cursor = std::move(cursor_);
    started_ = true;
    eof_ = true;
    onRow_ = nullptr;
    try {
        cursor->Close();
    } catch (...) {
        // The connection goes anyway; what the provider says while stopping is dropped.
    }
}

Fields Recordset::GetFields() {
    // Called only for its check: a closed recordset raises here, not at the first use of the
    // Fields.
    OpenCursor();
    return Fields(this);
}

Variant Recordset::Collect(std::string_view fieldName) {
    return GetFields().Item(fieldName).Value();
}

// ---- Connection -----------------------------------------------------------------------

Connection::Connection() = default;

Connection::~Connection() {
    CloseRecordsets();
    if (backend_) {
        try {
            backend_->Close();
        } catch (...) {
            // Releasing a connection never fails.
        }
    }
}

ConnectionPtr Connection::Create() { return ConnectionPtr(std::make_shared<Connection>()); }

void Connection::Open(const std::string& connectionString, const std::string& userId,
                      const platform::SecretText& password, long /*options*/) {
    if (backend_) throw DataAccessError(kErrObjectOpen, kOpenText);
    ConnectionString cs = ConnectionString::Parse(connectionString);
    auto provider = cs.Get("Provider");
    if (!provider) {
        // Without a Provider pair the text goes to ODBC exactly as given, not rebuilt from the
        // parsed pairs.
        SetBackend(detail::OpenOdbc(connectionString, userId, password));
        return;
    }
    std::string name(TrimBlanks(*provider));
    // A user given to Open wins over the string's "User ID".
    std::string user = userId.empty() ? cs.Get("User ID").value_or("") : userId;
    // The string's own password is in the string already; one given to Open is not copied.
    platform::SecretText own;
    if (password.empty()) own.Assign(cs.Get("Password").value_or(""));
    // Refers to one of the two objects without a copy; own is declared outside the if so that it
    // lives through the provider calls below.
    const platform::SecretText& pass = password.empty() ? own : password;
    if (platform::EqualsNoCase(name, "SQLite")) {
        SetBackend(detail::OpenSqlite(cs, user, pass));
    } else if (platform::EqualsNoCase(name, "PostgreSQL")) {
        SetBackend(detail::OpenPostgres(cs, user, pass));
    } else if (IsOdbcProviderName(name)) {
        SetBackend(detail::OpenOdbc(OdbcStringOfProviderForm(cs), user, pass));
    } else {
        throw DataAccessError(kErrProviderNotFound, kProviderNotFoundText);
    }
}

void Connection::Close() {
    if (!backend_) RaiseClosed();
    // Cursors and the pipeline wrapper depend on the backend, so both go before it.
    CloseRecordsets();
    pipeline_.reset();
    std::unique_ptr<detail::Backend> backend;
    {
        // The lock covers only the move: a Cancel or Abort on another thread finds either a live
        // backend or none, and does not wait for the backend's Close.
        std::lock_guard<std::mutex> lock(cancelGuard_);
        backend = std::move(backend_);
    }
    backend->Close();
}

void Connection::SetBackend(std::unique_ptr<detail::Backend> backend) {
    pipeline_.reset();
    std::lock_guard<std::mutex> lock(cancelGuard_);
    backend_ = std::move(backend);
}

void Connection::Cancel() {
    // Held during the call, so that Close on another thread cannot take and destroy the backend
    // meanwhile.
    std::lock_guard<std::mutex> lock(cancelGuard_);
    if (backend_) backend_->Cancel();
}

ConnectionLoss Connection::Loss() const {
    return backend_ ? backend_->Loss() : ConnectionLoss::None;
}

bool Connection::InTransaction() { return backend_ != nullptr && backend_->InTransaction(); }

void Connection::EndTransaction(bool commit) { OpenBackend().EndTransaction(commit); }

// Raises nothing: a closed connection or a failing provider gives an empty list.
std::vector<ServerNotice> Connection::TakeNotices() {
    if (!backend_) return {};
    try {
        return backend_->TakeNotices();
    } catch (...) {
        return {};
    }
}

void Connection::Abort() {
    std::lock_guard<std::mutex> lock(cancelGuard_);
    if (backend_) backend_->Abort();
}

detail::Backend& Connection::OpenBackend() const {
    if (!backend_) RaiseClosed();
    return *backend_;
}

RecordsetPtr Connection::Track(std::unique_ptr<detail::Cursor> cursor) {
    auto recordset = std::make_shared<Recordset>(std::move(cursor));
    // Drops the entries of recordsets already released, so the list does not grow with every
    // statement run.
    std::erase_if(recordsets_, [](const std::weak_ptr<Recordset>& r) { return r.expired(); });
    recordsets_.push_back(recordset);
    return RecordsetPtr(std::move(recordset));
}

void Connection::CloseRecordsets() {
    for (const auto& weak : recordsets_) {
        // lock() keeps the recordset alive while it is being closed; one already released is
        // skipped.
        if (auto recordset = weak.lock()) recordset->CloseWithConnection();
    }
    recordsets_.clear();
}

RecordsetPtr Connection::Execute(const std::string& text, long* recordsAffected, long options) {
    return Execute(text, recordsAffected, options, 0);
}

RecordsetPtr Connection::Execute(const std::string& text, long* /*recordsAffected*/, long options,
                                 std::size_t rowsWanted) {
    auto& backend = OpenBackend();
    // Here text is a table name; with other options it is run as a statement. A rowsWanted of 0
    // means plain Execute.
    if (options == adCmdTable) return Track(backend.OpenTable(text));
    return Track(rowsWanted > 0 ? backend.ExecuteReading(text, rowsWanted) : backend.Execute(text));
}

// The wrapper is kept between calls and made anew when the backend returns a different pipeline.
// The connection owns it: the pointer ends with Close, or with a later call that finds the
// pipeline changed or gone.
StatementPipeline* Connection::Pipeline() {
    detail::Pipeline* pipeline = backend_ ? backend_->StatementPipeline() : nullptr;
    if (pipeline == nullptr) {
        pipeline_.reset();
        return nullptr;
    }
    if (!pipeline_ || &pipeline_->pipeline_ != pipeline) {
        pipeline_ = std::make_unique<StatementPipeline>(*this, *pipeline);
    }
    return pipeline_.get();
}

// Tracked like the result of Execute, so closing the connection closes it too.
RecordsetPtr StatementPipeline::TakeResult() { return connection_.Track(pipeline_.TakeResult()); }

sql::Dialect Connection::Dialect() const {
    return backend_ ? backend_->Dialect() : sql::Dialect::Common;
}

bool Connection::TakesCopyData() const { return backend_ && backend_->TakesCopyData(); }

void Connection::SetCopyInSource(std::shared_ptr<CopyInSource> source) {
    // On a closed connection the source is dropped, not kept for the next Open.
    if (backend_) backend_->SetCopyInSource(std::move(source));
}

RecordsetPtr Connection::OpenSchema(int schema) {
    // Comes first, so a closed connection is reported before an unsupported schema.
    auto& backend = OpenBackend();
    if (schema != adSchemaTables) {
        throw DataAccessError(0x800A0CB3,
                              "Object or provider is not capable of performing requested "
                              "operation.");
    }
    return Track(backend.OpenTables());
}

}  // namespace ado

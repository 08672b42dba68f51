/*
 * Wraps SQLite's C handles so that they are released by their owners and error codes turn into
 * exceptions. A Database opens the connection and prepares Statements, which are bound, stepped
 * and read column by column, then reset for another round. A Statement keeps a plain pointer to
 * the connection for its error messages, so the Database must outlive it.
 */
#include "fulltext/index/sqlite_handle.h"

#include <sqlite3.h>

namespace fulltext {

namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  // A null connection means SQLite could not allocate one, so there is no handle to ask for a
  // message.
  throw IndexError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

void Statement::Finalize::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
// sqlite3_close refuses while statements are still unfinalized, so Statements have to be destroyed
// first.
void Database::Close::operator()(sqlite3* db) const { sqlite3_close(db); }

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  sqlite3_stmt* s = nullptr;
  // The length is passed because a string_view need not end in a NUL. Only the first statement in
  // sql is compiled.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &s, nullptr) != SQLITE_OK) fail(db, "index query");
  stmt_.reset(s);
}

Statement& Statement::bind(int i, std::int64_t v) {
  if (sqlite3_bind_int64(stmt_.get(), i, v) != SQLITE_OK) fail(db_, "index query");
  return *this;
}

Statement& Statement::bind(int i, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's text may be gone by the
  // time of step().
  if (sqlite3_bind_text(stmt_.get(), i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    fail(db_, "index query");
  return *this;
}

Statement& Statement::bind_blob(int i, std::string_view bytes) {
  if (sqlite3_bind_blob(stmt_.get(), i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    fail(db_, "index query");
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "index");
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  // The return value only repeats the error of the last step, which step() has already thrown.
  // Resetting keeps the bindings, hence the separate clearing.
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_.get(), column); }
double Statement::real(int column) const { return sqlite3_column_double(stmt_.get(), column); }

std::string Statement::text(int column) const {
  // The pointer is fetched before the byte count, the order SQLite advises. It is null for NULL
  // and for an empty blob, and both give an empty string.
  const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_.get(), column));
  const int n = sqlite3_column_bytes(stmt_.get(), column);
  return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

std::span<const std::uint8_t> Statement::blob(int column) const {
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_.get(), column));
  const int n = sqlite3_column_bytes(stmt_.get(), column);
  return p ? std::span(p, static_cast<std::size_t>(n)) : std::span<const std::uint8_t>();
}

Database::Database(const std::filesystem::path& file, Mode mode) {
  sqlite3* db = nullptr;
  const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  // SQLite usually hands back a connection even when opening fails. Owning it before the check
  // gets it closed when fail throws, after its message has been copied.
  db_.reset(db);
  if (rc != SQLITE_OK) fail(db, "cannot open the index " + file.string());
}

void Database::exec(std::string_view sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_.get(), std::string(sql).c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    // The message is SQLite's allocation, so it is copied before being freed.
    std::string msg = err ? err : "error";
    sqlite3_free(err);
    throw IndexError("index: " + msg);
  }
}

}  // namespace fulltext

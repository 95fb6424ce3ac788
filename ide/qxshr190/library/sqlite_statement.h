// sqlite_statement.h - prepared statements, transactions and the one translation of SQLite results.
#pragma once

#include <sqlite3.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace shr::sql {

// The Windows error for a SQLite result; 0 for success.
DWORD ErrorOf(int result);

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(m_statement); }

  // Prepares once; false with the error kept in Error().
  bool Prepare(sqlite3* db, const char* sql);
  bool Prepared() const { return m_statement != nullptr; }
  // True between the first step and the reset.
  bool Busy() const { return sqlite3_stmt_busy(m_statement) != 0; }
  // Clears bindings and results so the statement can run again, and releases what it read.
  void Reset();
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step();
  // Runs to its end; the Windows error of the last step, 0 when done.
  DWORD Run();

  void Bind(int index, std::u16string_view text);
  // The text in upper case, as entries are keyed; an ASCII one is cased as it is copied into the statement's own
  // room for its key, which SQLite reads in place: one key per statement, held until it is reset.
  void BindUpper(int index, std::u16string_view text);
  // Bytes as they are, such as a host file name.
  void BindUtf8(int index, std::string_view bytes);
  void Bind(int index, int64_t value);
  void BindNull(int index);
  // An object for an SQL function of our own, under its type name (a static text); it must outlive the step.
  void BindPointer(int index, void* object, const char* type);
  // The bytes must stay valid until the statement is reset.
  void BindBlob(int index, std::string_view bytes);

  std::u16string Text(int column) const;
  // The same into a string whose room is reused, for reading many rows.
  void TextInto(int column, std::u16string& out) const;
  // The stored UTF-8, valid until the next step or reset.
  std::string_view Utf8(int column) const;
  int64_t Int(int column) const;
  bool IsNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
  // Valid until the next step or reset.
  std::string_view Blob(int column) const;

 private:
  sqlite3_stmt* m_statement = nullptr;
  std::string m_ascii;  // room for ASCII texts being bound, reused
  std::string m_key;    // the upper-case key bound, read by SQLite until the reset
};

// Holds the write lock from construction; rolls back unless committed. Within a batch (a transaction the
// connection holds open already) it is a savepoint of that transaction instead: its work still goes whole or
// not at all, and lasts when the batch commits.
// The transaction statements of one connection, prepared on first use: a batch of many changes takes one
// savepoint per change, and an operation per object one transaction each; parsing them costs more than
// running them.
struct Savepoints {
  Statement begin, release, rollbackTo;
  Statement beginImmediate, commit, rollback;
};

class Transaction {
 public:
  // The savepoints of a batch are run through the connection's prepared statements when they are given.
  explicit Transaction(sqlite3* db, bool withinBatch = false, Savepoints* savepoints = nullptr);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  // 0 when the lock was had.
  DWORD Error() const { return m_error; }
  DWORD Commit();

 private:
  // Runs the statement, prepared once when there are statements to keep it in.
  DWORD RunSavepoint(Statement Savepoints::*which, const char* sql);

  sqlite3* m_db;
  Savepoints* m_savepoints;
  DWORD m_error = 0;
  bool m_open = false;
  bool m_savepoint = false;
};

// Runs a statement without results.
DWORD Execute(sqlite3* db, const char* sql);
// The same through a statement kept by the caller, prepared on its first run.
DWORD Execute(sqlite3* db, Statement& kept, const char* sql);

}  // namespace shr::sql

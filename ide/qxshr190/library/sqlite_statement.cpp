// sqlite_statement.cpp - prepared statements, transactions and the one translation of SQLite results.
#include "library/sqlite_statement.h"

#include <algorithm>

#include "ascii_text.h"

namespace shr::sql {

DWORD ErrorOf(int result) {
  switch (result & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return 0;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_CANTOPEN:
      return ERROR_PATH_NOT_FOUND;
    case SQLITE_TOOBIG:
      return ERROR_ARITHMETIC_OVERFLOW;
    case SQLITE_CONSTRAINT:
      return ERROR_ALREADY_EXISTS;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return ERROR_BAD_FORMAT;
    case SQLITE_IOERR:
      return ERROR_WRITE_FAULT;
    default:
      return ERROR_GEN_FAILURE;
  }
}

bool Statement::Prepare(sqlite3* db, const char* sql) {
  if (m_statement) return true;
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) == SQLITE_OK;
}

void Statement::Reset() {
  sqlite3_reset(m_statement);
  sqlite3_clear_bindings(m_statement);
}

int Statement::Step() { return sqlite3_step(m_statement); }

DWORD Statement::Run() {
  int result;
  while ((result = Step()) == SQLITE_ROW) {
  }
  return ErrorOf(result);
}

void Statement::Bind(int index, std::u16string_view text) {
  // Names are nearly always ASCII: they are copied over without a conversion of their own.
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
    m_ascii.resize(text.size());
    std::copy(text.begin(), text.end(), m_ascii.begin());
    sqlite3_bind_text(m_statement, index, m_ascii.data(), static_cast<int>(m_ascii.size()), SQLITE_TRANSIENT);
    return;
  }
  std::string utf8 = text::ToUtf8(text);
  sqlite3_bind_text(m_statement, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::BindUpper(int index, std::u16string_view text) {
  // Cased while copied, on the guess that the text is ASCII, as nearly every name is.
  m_key.resize(text.size());
  char* key = m_key.data();
  char16_t seen = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const char16_t c = text[at];
    seen |= c;
    key[at] = static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : c);
  }
  if (seen >= 0x80) {
    Bind(index, text::ToUpper(text));
    return;
  }
  // Not copied by SQLite: Reset clears the binding before the room is used again.
  sqlite3_bind_text(m_statement, index, m_key.data(), static_cast<int>(m_key.size()), SQLITE_STATIC);
}

void Statement::BindUtf8(int index, std::string_view bytes) {
  sqlite3_bind_text(m_statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void Statement::Bind(int index, int64_t value) { sqlite3_bind_int64(m_statement, index, value); }

void Statement::BindNull(int index) { sqlite3_bind_null(m_statement, index); }

void Statement::BindPointer(int index, void* object, const char* type) {
  sqlite3_bind_pointer(m_statement, index, object, type, nullptr);
}

void Statement::BindBlob(int index, std::string_view bytes) {
  // An empty blob must not become NULL.
  if (bytes.empty())
    sqlite3_bind_zeroblob(m_statement, index, 0);
  else
    sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
}

std::u16string Statement::Text(int column) const { return text::FromUtf8(Utf8(column)); }

void Statement::TextInto(int column, std::u16string& out) const {
  std::string_view utf8 = Utf8(column);
  if (IsAscii(utf8))
    WidenAscii(utf8, out);  // the string's room is reused
  else
    out = text::FromUtf8(utf8);
}

std::string_view Statement::Utf8(int column) const {
  const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
  int bytes = sqlite3_column_bytes(m_statement, column);
  return utf8 ? std::string_view(utf8, static_cast<size_t>(bytes)) : std::string_view();
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(m_statement, column); }

std::string_view Statement::Blob(int column) const {
  const void* data = sqlite3_column_blob(m_statement, column);
  int bytes = sqlite3_column_bytes(m_statement, column);
  return data ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(bytes)) : std::string_view();
}

Transaction::Transaction(sqlite3* db, bool withinBatch, Savepoints* savepoints)
    : m_db(db), m_savepoints(savepoints), m_savepoint(withinBatch) {
  // SQLite rolls a whole transaction back on some failures (a full disk, an I/O error); the batch is gone
  // then, and work done now must not be committed on its own.
  if (withinBatch && sqlite3_get_autocommit(db)) {
    m_error = ERROR_WRITE_FAULT;
    return;
  }
  // Taking the write lock at the start means a busy library fails here, after the wait, never halfway.
  m_error = withinBatch ? RunSavepoint(&Savepoints::begin, "SAVEPOINT shr_change")
                        : RunSavepoint(&Savepoints::beginImmediate, "BEGIN IMMEDIATE");
  m_open = m_error == 0;
}

Transaction::~Transaction() {
  if (!m_open) return;
  if (!m_savepoint) {
    RunSavepoint(&Savepoints::rollback, "ROLLBACK");
  } else if (!sqlite3_get_autocommit(m_db)) {
    RunSavepoint(&Savepoints::rollbackTo, "ROLLBACK TO shr_change");
    RunSavepoint(&Savepoints::release, "RELEASE shr_change");
  }
}

DWORD Transaction::Commit() {
  if (!m_open) return m_error ? m_error : ERROR_GEN_FAILURE;
  if (m_savepoint && sqlite3_get_autocommit(m_db)) return ERROR_WRITE_FAULT;
  DWORD error = m_savepoint ? RunSavepoint(&Savepoints::release, "RELEASE shr_change")
                            : RunSavepoint(&Savepoints::commit, "COMMIT");
  if (error == 0) m_open = false;
  return error;
}

DWORD Transaction::RunSavepoint(Statement Savepoints::*which, const char* sql) {
  if (!m_savepoints) return Execute(m_db, sql);
  return Execute(m_db, m_savepoints->*which, sql);
}

DWORD Execute(sqlite3* db, const char* sql) { return ErrorOf(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

DWORD Execute(sqlite3* db, Statement& kept, const char* sql) {
  if (!kept.Prepare(db, sql)) return ErrorOf(sqlite3_errcode(db));
  DWORD error = kept.Run();
  kept.Reset();
  return error;
}

}  // namespace shr::sql

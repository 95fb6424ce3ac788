// Handles on files: how CreateFileW opens and creates, share modes, reading, writing, the file pointer and
// the times of an open file.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

using testkit::ScopedHandle;

// Opens or creates a file on the sandbox drive with no security attributes and no template, so a
// test spells out access, sharing and disposition. The handle comes back raw: callers wrap it in a
// ScopedHandle, or compare it with INVALID_HANDLE_VALUE where they expect a refusal. The tests act
// through T: paths, read GetLastError before another call can change it, then look at the same
// files from the host through HostPath and HostContents.
HANDLE Open(const char16_t* name, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
  return CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
}

// Reads from wherever the file pointer stands, not from the start, in pieces of up to 256 bytes. A
// successful read of zero bytes marks the end; a failed read ends the loop too, so the caller gets
// what came before and can't tell the two apart.
std::string ReadAll(HANDLE file) {
  std::string out;
  char buffer[256];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) out.append(buffer, read);
  return out;
}

// A short write counts as failure. The length comes from the view, so data may hold null bytes,
// and the file pointer moves on by that length.
bool Write(HANDLE file, std::string_view data) {
  DWORD written = 0;
  return WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) && written == data.size();
}

class FileIo : public testkit::DriveSandbox {};

// One row of the table below: whether f.txt exists beforehand, and what the open must return,
// report and leave on the drive.
struct DispositionCase {
  const char* name;
  DWORD disposition;
  bool exists;
  bool opens;
  // Checked on success as well: CREATE_ALWAYS and OPEN_ALWAYS open an existing file and still
  // report ERROR_ALREADY_EXISTS.
  DWORD error;
  const char* hostName;  // the one file afterwards, or null for none
  // Null together with hostName; the test returns before comparing it in that case.
  const char* contents;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DispositionCase& c, std::ostream* os) { *os << c.name; }

class Dispositions : public testkit::DriveSandbox, public ::testing::WithParamInterface<DispositionCase> {};

TEST_P(Dispositions, OpenCreateOrFailWithTheWindowsCode) {
  const auto& c = GetParam();
  if (c.exists) MakeFile("f.txt", "old");
  // A value no row expects, so the ERROR_SUCCESS rows pass only if CreateFileW itself resets the
  // last error.
  SetLastError(12345);
  // The name differs in case from the f.txt made above. An existing file must be found and keep
  // its spelling, while a new one appears as F.TXT.
  ScopedHandle file(Open(u"T:\\F.TXT", GENERIC_READ | GENERIC_WRITE, 0, c.disposition));
  EXPECT_EQ(c.opens, file.IsValid());
  EXPECT_EQ(c.error, GetLastError());
  // Closes the handle, after the last error has been read, so the host is examined with the file
  // no longer open.
  file.Release();
  std::vector<std::string> files;
  // An entry named temp is left out, so its presence doesn't upset the rows that expect one file
  // or none.
  for (const auto& entry : std::filesystem::directory_iterator(HostPath()))
    if (entry.path().filename() != "temp") files.push_back(entry.path().filename().string());
  if (!c.hostName) {
    EXPECT_TRUE(files.empty());
    return;
  }
  // Comparing the whole list also catches a second file: F.TXT created beside f.txt would give two
  // entries where one is expected.
  EXPECT_EQ(std::vector<std::string>{c.hostName}, files);
  EXPECT_EQ(c.contents, HostContents(c.hostName));
}

// Zero and six lie just outside the valid dispositions, CREATE_NEW (1) to TRUNCATE_EXISTING (5),
// and must leave the old contents alone. The closing lambda turns the row names into test names,
// so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    FileIo, Dispositions,
    ::testing::Values(
        DispositionCase{"CreateNewOnExisting", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "f.txt", "old"},
        DispositionCase{"CreateNew", CREATE_NEW, false, true, ERROR_SUCCESS, "F.TXT", ""},
        DispositionCase{"CreateAlwaysOnExisting", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "f.txt", ""},
        DispositionCase{"CreateAlways", CREATE_ALWAYS, false, true, ERROR_SUCCESS, "F.TXT", ""},
        DispositionCase{"OpenExisting", OPEN_EXISTING, true, true, ERROR_SUCCESS, "f.txt", "old"},
        DispositionCase{"OpenExistingMissing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr, nullptr},
        DispositionCase{"OpenAlwaysOnExisting", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "f.txt", "old"},
        DispositionCase{"OpenAlways", OPEN_ALWAYS, false, true, ERROR_SUCCESS, "F.TXT", ""},
        DispositionCase{"TruncateExisting", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, "f.txt", ""},
        DispositionCase{"TruncateMissing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr, nullptr},
        DispositionCase{"Zero", 0, true, false, ERROR_INVALID_PARAMETER, "f.txt", "old"},
        DispositionCase{"Six", 6, true, false, ERROR_INVALID_PARAMETER, "f.txt", "old"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileIo, NewFilesAreCreatedUnderTheNameAsSpelled) {
  // The three dispositions that can create a file. The host file is removed at the end of each
  // round, so the next one creates it afresh instead of opening it.
  for (DWORD disposition : {CREATE_NEW, CREATE_ALWAYS, OPEN_ALWAYS}) {
    ScopedHandle file(Open(u"T:\\New.Txt", GENERIC_WRITE, 0, disposition));
    ASSERT_TRUE(file.IsValid());
    file.Release();
    EXPECT_TRUE(std::filesystem::exists(HostPath() / "New.Txt"));
    std::filesystem::remove(HostPath() / "New.Txt");
  }
  // This test made no f.txt, yet the expected code is not ERROR_FILE_NOT_FOUND: the mismatch of
  // access and disposition is judged before the file is looked up.
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open(u"T:\\f.txt", GENERIC_READ, 0, TRUNCATE_EXISTING));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());  // truncating needs write access
}

// Sharing is checked both ways: the first handle's share mode must cover the second's access, and
// the second's share mode must cover the access the first already holds. A writer sharing
// everything is followed by a reader sharing only reading: the first allows the reader, but the
// reader doesn't allow the writer, so it is refused. Handles opened with access 0 take no part in
// either direction.
TEST_F(FileIo, ShareModesAreEnforcedAmongOpenHandles) {
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
  constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
  struct Case {
    const char* name;
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool allowed;
  };
  const Case cases[] = {
      {"two readers sharing reading", R, SR, R, SR, true},
      {"writer after a reader that does not share writing", R, SR, W, SRW, false},
      {"writer after a reader that shares writing", R, SRW, W, SRW, true},
      {"reader that does not share writing after a writer", W, SR | SW, R, SR, false},
      {"reader that shares writing after a writer", W, SR, R, SRW, true},
      {"reader after an exclusive reader", R, 0, R, SRW, false},
      {"reader after an exclusive open without access", 0, 0, R, SRW, true},
      {"exclusive open without access after a reader", R, SRW, 0, 0, true},
      {"two writers sharing everything", RW, SRW, RW, SRW, true},
  };
  MakeFile("shared.txt", "contents");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both handles belong to the loop body and close at its end, so each row starts with nothing
    // open.
    ScopedHandle first(Open(u"T:\\shared.txt", c.firstAccess, c.firstShare, OPEN_EXISTING));
    ASSERT_TRUE(first.IsValid());
    // Spelled in another case on purpose: sharing has to be tracked by file, not by the name used
    // to open it.
    ScopedHandle second(Open(u"T:\\SHARED.TXT", c.secondAccess, c.secondShare, OPEN_EXISTING));
    EXPECT_EQ(c.allowed, second.IsValid());
    if (!c.allowed) {
      EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
    }
  }
}

TEST_F(FileIo, RefusedOpenLeavesTheFileAloneAndClosingReleasesIt) {
  MakeFile("data.txt", "keep me");
  ScopedHandle reader(Open(u"T:\\data.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  ASSERT_TRUE(reader.IsValid());
  // CREATE_ALWAYS would empty the file, so the sharing check has to come before any truncation.
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open(u"T:\\data.txt", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
  EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
  EXPECT_EQ("keep me", HostContents("data.txt"));  // not truncated by the refused open

  // Deleting and renaming both need FILE_SHARE_DELETE from the handles already open, and the
  // reader gave only FILE_SHARE_READ.
  EXPECT_FALSE(DeleteFileW(u"T:\\data.txt"));
  EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
  EXPECT_FALSE(MoveFileW(u"T:\\data.txt", u"T:\\moved.txt"));
  EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());

  reader.Release();
  // The same disposition works once the reader is closed. Asking for no sharing at all also shows
  // that the refused open above left no claim on the file.
  ScopedHandle writer(Open(u"T:\\data.txt", GENERIC_WRITE, 0, CREATE_ALWAYS));
  EXPECT_TRUE(writer.IsValid());
}

TEST_F(FileIo, FilesSharedForDeletingCanBeDeletedWhileOpen) {
  MakeFile("doomed.txt", "bytes");
  ScopedHandle reader(Open(u"T:\\doomed.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING));
  ASSERT_TRUE(reader.IsValid());
  // The file is renamed first and then deleted under its new name, so the handle has to follow the
  // file and not the name it was opened by.
  EXPECT_TRUE(MoveFileW(u"T:\\doomed.txt", u"T:\\renamed.txt"));
  EXPECT_TRUE(DeleteFileW(u"T:\\renamed.txt"));
  EXPECT_EQ("bytes", ReadAll(reader.Get()));  // the open handle still reads
}

TEST_F(FileIo, ReadWriteAndMoveThePointer) {
  ScopedHandle file(Open(u"T:\\io.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
  ASSERT_TRUE(file.IsValid());
  // Leaves the pointer at 11, the size of the file.
  ASSERT_TRUE(Write(file.Get(), "hello world"));
  EXPECT_EQ(11u, GetFileSize(file.Get(), nullptr));

  EXPECT_EQ(0u, SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN));
  char buffer[16] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file.Get(), buffer, 5, &read, nullptr));
  EXPECT_EQ("hello", std::string(buffer, read));
  // Five back from the end of 11 bytes is 6, where "world" begins.
  EXPECT_EQ(6u, SetFilePointer(file.Get(), -5, nullptr, FILE_END));
  EXPECT_EQ("world", ReadAll(file.Get()));
  ASSERT_TRUE(ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(0u, read);

  // The pointer stands at 11, so this would land at -89.
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file.Get(), -100, nullptr, FILE_CURRENT));
  EXPECT_EQ(ERROR_NEGATIVE_SEEK, GetLastError());
  LARGE_INTEGER distance{}, position{};
  // A distance of zero from FILE_CURRENT asks for the position without moving it.
  ASSERT_TRUE(SetFilePointerEx(file.Get(), distance, &position, FILE_CURRENT));
  EXPECT_EQ(11, position.QuadPart);  // a refused move leaves the pointer
  // 7 is not one of the move methods, which run from FILE_BEGIN (0) to FILE_END (2).
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file.Get(), 0, nullptr, 7));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());

  distance.QuadPart = 4;
  // Four past the end of 11 is 15. The move alone doesn't grow the file; the one-byte write after
  // it makes the size 16.
  ASSERT_TRUE(SetFilePointerEx(file.Get(), distance, &position, FILE_END));
  ASSERT_TRUE(Write(file.Get(), "!"));
  // The explicit length is needed because the literal holds nulls: 11 bytes of text, 4 of gap and
  // 1 for the mark make 16.
  EXPECT_EQ(std::string("hello world\0\0\0\0!", 16), HostContents("io.bin"));  // a gap reads as zeros

  EXPECT_EQ(5u, SetFilePointer(file.Get(), 5, nullptr, FILE_BEGIN));
  // Cuts the file at the pointer, from 16 bytes down to 5.
  ASSERT_TRUE(SetEndOfFile(file.Get()));
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file.Get(), &size));
  EXPECT_EQ(5, size.QuadPart);
  EXPECT_TRUE(FlushFileBuffers(file.Get()));
  EXPECT_EQ("hello", HostContents("io.bin"));
}

// A new file is refused under a name taken in any case, by a file, a folder or a link to nothing, and made in
// its folder as found in another case.
TEST_F(FileIo, ANewFileIsRefusedUnderANameTakenInAnyCase) {
  MakeFile("sub/taken.txt", "old");
  std::filesystem::create_directory(HostPath() / "sub" / "folder");
  // The link's target is not created. A check that follows links would take the name as free, but
  // CREATE_NEW must still refuse it.
  std::filesystem::create_symlink(HostPath() / "nowhere", HostPath() / "sub" / "dangling");
  struct Case {
    const char16_t* name;
    DWORD error;
  };
  const Case cases[] = {
      {u"T:\\sub\\taken.txt", ERROR_FILE_EXISTS},  {u"T:\\SUB\\TAKEN.TXT", ERROR_FILE_EXISTS},
      {u"T:\\Sub\\Folder", ERROR_FILE_EXISTS},     {u"T:\\sub\\DANGLING", ERROR_FILE_EXISTS},
      {u"T:\\SUB\\new.txt", ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    SetLastError(12345);
    ScopedHandle file(Open(c.name, GENERIC_WRITE, 0, CREATE_NEW));
    EXPECT_EQ(c.error == ERROR_SUCCESS, file.IsValid());
    EXPECT_EQ(c.error, GetLastError());
  }
  EXPECT_EQ("old", HostContents("sub/taken.txt"));
  // The new file went into the existing sub; the next check shows that no second folder named SUB
  // was made for it.
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "sub" / "new.txt"));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "SUB"));
}

// Where the pointer is, asked after each kind of move, through the handle and a duplicate of it.
TEST_F(FileIo, ThePointerAskedForIsWhereEveryMoveLeftIt) {
  MakeFile("p.bin", "0123456789");
  ScopedHandle file(Open(u"T:\\p.bin", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING));
  ASSERT_TRUE(file.IsValid());
  HANDLE twin = nullptr;
  // A duplicated handle refers to the same open file, so both share one pointer. A second
  // CreateFileW would have had its own.
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), file.Get(), GetCurrentProcess(), &twin, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  ScopedHandle duplicate(twin);
  char buffer[4] = {};
  DWORD done = 0;
  OVERLAPPED at{};
  at.Offset = 6;
  struct Step {
    const char* name;
    std::function<bool()> move;
    DWORD where;
  };
  // The steps run in order and build on each other: 0, read 3 to 3, back to 0, write 2 to 2, one
  // before the end at 9, nine back to 0, then 2 bytes at offset 6 to 8. The last shows that a read
  // at an offset moves the shared pointer too.
  const Step steps[] = {
      {"opened", [] { return true; }, 0},
      {"read", [&] { return ReadFile(file.Get(), buffer, 3, &done, nullptr) != FALSE; }, 3},
      {"back to the start", [&] { return SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == 0; }, 0},
      {"written through the duplicate", [&] { return Write(duplicate.Get(), "ab"); }, 2},
      {"from the end", [&] { return SetFilePointer(file.Get(), -1, nullptr, FILE_END) == 9; }, 9},
      {"to the start from the end", [&] { return SetFilePointer(file.Get(), -9, nullptr, FILE_CURRENT) == 0; }, 0},
      {"read at an offset", [&] { return ReadFile(file.Get(), buffer, 2, &done, &at) != FALSE; }, 8},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(step.move());
    EXPECT_EQ(step.where, SetFilePointer(file.Get(), 0, nullptr, FILE_CURRENT));
    EXPECT_EQ(step.where, SetFilePointer(duplicate.Get(), 0, nullptr, FILE_CURRENT));
  }
  // Of all the steps only the write through the duplicate changed data, at offsets 0 and 1.
  EXPECT_EQ("ab23456789", HostContents("p.bin"));
}

TEST_F(FileIo, PositionsBeyondFourGigabytesNeedTheHighPart) {
  ScopedHandle file(Open(u"T:\\big.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
  ASSERT_TRUE(file.IsValid());
  // The high part counts units of 4294967296, so with a low part of 5 the position is 4294967301.
  // The halves come back separately, the low one as the result.
  LONG high = 1;
  // The low half of a valid position can equal INVALID_SET_FILE_POINTER, so callers must consult
  // the last error; a successful move has to clear the 77.
  SetLastError(77);
  EXPECT_EQ(5u, SetFilePointer(file.Get(), 5, &high, FILE_BEGIN));
  EXPECT_EQ(1, high);
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());
  high = 0;
  // With a high part given, the low part is taken as unsigned: -1 with high 0 means 4294967295,
  // not one before the start.
  EXPECT_EQ(0xFFFFFFFFu, SetFilePointer(file.Get(), -1, &high, FILE_BEGIN));
  EXPECT_EQ(0, high);
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());  // 0xFFFFFFFF is a position here, not a failure
  // 4294967295 plus 16 needs more than 32 bits, and without a high part there is nowhere to return
  // the rest.
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file.Get(), 0x10, nullptr, FILE_CURRENT));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());  // beyond what 32 bits can report
}

TEST_F(FileIo, OverlappedOffsetsReadAndWriteInPlace) {
  ScopedHandle file(Open(u"T:\\o.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
  ASSERT_TRUE(Write(file.Get(), "0123456789"));
  OVERLAPPED at{};
  at.Offset = 2;
  DWORD written = 0;
  // The handle was not opened for overlapped work, so the call finishes before it returns and the
  // structure only supplies the position: 2, not the 10 where the first write ended.
  ASSERT_TRUE(WriteFile(file.Get(), "ab", 2, &written, &at));
  EXPECT_EQ(4u, SetFilePointer(file.Get(), 0, nullptr, FILE_CURRENT));  // just after what was written
  char buffer[3] = {};
  DWORD read = 0;
  at.Offset = 1;
  ASSERT_TRUE(ReadFile(file.Get(), buffer, 3, &read, &at));
  EXPECT_EQ("1ab", std::string(buffer, read));
  EXPECT_EQ("01ab456789", HostContents("o.bin"));
}

TEST_F(FileIo, HandlesOnlyDoWhatTheirAccessAllows) {
  MakeFile("a.txt", "abc");
  // Both handles share reading and writing; otherwise the second open would fail on sharing and
  // the access checks would not be reached.
  ScopedHandle reader(Open(u"T:\\a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
  ScopedHandle writer(Open(u"T:\\a.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
  ASSERT_TRUE(reader.IsValid() && writer.IsValid());
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  char buffer[4];
  DWORD count = 99;
  struct Case {
    const char* call;
    std::function<BOOL()> run;
  };
  const Case cases[] = {
      {"WriteFile on a reader", [&] { return WriteFile(reader.Get(), "x", 1, &count, nullptr); }},
      {"SetEndOfFile on a reader", [&] { return SetEndOfFile(reader.Get()); }},
      {"FlushFileBuffers on a reader", [&] { return FlushFileBuffers(reader.Get()); }},
      {"SetFileTime on a reader", [&] { return SetFileTime(reader.Get(), nullptr, nullptr, &now); }},
      {"ReadFile on a writer", [&] { return ReadFile(writer.Get(), buffer, 4, &count, nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // Set afresh for each row, so the check after the loop speaks for the last one: a refused
    // ReadFile must still set the count to 0.
    count = 99;
    EXPECT_FALSE(c.run());
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  }
  EXPECT_EQ(0u, count);
  EXPECT_EQ("abc", HostContents("a.txt"));
}

TEST_F(FileIo, HandlesThatNameNoOpenFileAreRefused) {
  // A valid handle, but to an event: being open is not enough, it has to be a file.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ScopedHandle closed(Open(u"T:\\c.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
  // The raw value is kept from before the close, to be used once it no longer names anything.
  HANDLE stale = closed.Get();
  closed.Release();
  char buffer[4];
  DWORD read = 0;
  for (HANDLE handle : {HANDLE(nullptr), INVALID_HANDLE_VALUE, event, stale}) {
    SetLastError(0);
    EXPECT_FALSE(ReadFile(handle, buffer, 4, &read, nullptr));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(INVALID_FILE_SIZE, GetFileSize(handle, nullptr));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  }
  EXPECT_FALSE(CloseHandle(stale));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  CloseHandle(event);
}

TEST_F(FileIo, NullBuffersAreRefusedNotFollowed) {
  ScopedHandle file(Open(u"T:\\n.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
  DWORD count = 5;
  // The length of 4 makes the null matter: the call must report an error instead of touching
  // memory at address zero.
  EXPECT_FALSE(WriteFile(file.Get(), nullptr, 4, &count, nullptr));
  EXPECT_EQ(ERROR_NOACCESS, GetLastError());
  EXPECT_FALSE(ReadFile(file.Get(), nullptr, 4, &count, nullptr));
  EXPECT_EQ(ERROR_NOACCESS, GetLastError());
  EXPECT_TRUE(WriteFile(file.Get(), "x", 1, nullptr, nullptr));  // the count is optional here
  EXPECT_FALSE(GetFileSizeEx(file.Get(), nullptr));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST_F(FileIo, FoldersOpenOnlyWithBackupSemantics) {
  std::filesystem::create_directory(HostPath() / "dir");
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open(u"T:\\dir", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  // Write access is needed for SetFileTime below, and leaving out FILE_SHARE_DELETE is what makes
  // RemoveDirectoryW fail at the end.
  ScopedHandle folder(Open(u"T:\\DIR", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS));
  ASSERT_TRUE(folder.IsValid());
  char buffer[4];
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(folder.Get(), buffer, 4, &read, nullptr));
  EXPECT_EQ(ERROR_INVALID_FUNCTION, GetLastError());

  // 5 April 2003, 06:07:08. The third field is the day of the week, which SystemTimeToFileTime
  // ignores.
  SYSTEMTIME stamp{2003, 4, 0, 5, 6, 7, 8, 0};
  FILETIME when, back;
  ASSERT_TRUE(SystemTimeToFileTime(&stamp, &when));
  ASSERT_TRUE(SetFileTime(folder.Get(), nullptr, nullptr, &when));
  ASSERT_TRUE(GetFileTime(folder.Get(), nullptr, nullptr, &back));
  EXPECT_EQ(0, CompareFileTime(&when, &back));
  EXPECT_FALSE(RemoveDirectoryW(u"T:\\dir"));  // the open handle does not share deleting
  EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
}

TEST_F(FileIo, TimesOfAnOpenFileRoundTrip) {
  ScopedHandle file(Open(u"T:\\t.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW));
  ASSERT_TRUE(file.IsValid());
  // 100 ns precision survives, as do dates before 1970 (1950-06-15 plus 0.1234567 s).
  const FILETIME written{0x12345671, 0x01D2A3B4}, accessed{0xE7E25687, 0x0187C73B};
  ASSERT_TRUE(SetFileTime(file.Get(), nullptr, &accessed, &written));
  FILETIME creation{}, lastAccess{}, lastWrite{};
  ASSERT_TRUE(GetFileTime(file.Get(), &creation, &lastAccess, &lastWrite));
  EXPECT_EQ(0, CompareFileTime(&written, &lastWrite));
  EXPECT_EQ(0, CompareFileTime(&accessed, &lastAccess));
  // The test never sets a creation time, so it can only ask that one is reported.
  EXPECT_NE(0u, creation.dwHighDateTime);

  const FILETIME zero{0, 0};
  ASSERT_TRUE(SetFileTime(file.Get(), nullptr, &zero, nullptr));  // zero and null leave a time alone
  ASSERT_TRUE(GetFileTime(file.Get(), nullptr, &lastAccess, &lastWrite));
  EXPECT_EQ(0, CompareFileTime(&accessed, &lastAccess));
  EXPECT_EQ(0, CompareFileTime(&written, &lastWrite));

  WIN32_FILE_ATTRIBUTE_DATA data{};
  // Asked by name while the handle is still open, so the new time must be visible outside that
  // handle too.
  ASSERT_TRUE(GetFileAttributesExW(u"T:\\t.txt", GetFileExInfoStandard, &data));
  EXPECT_EQ(0, CompareFileTime(&written, &data.ftLastWriteTime));
}

}  // namespace

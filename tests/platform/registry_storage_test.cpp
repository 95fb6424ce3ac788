// Hive files: where they live, other processes reading and writing them at once, corrupt files.
#include "registry_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Checks the registry calls against real hive files, including files shared with other processes
// or damaged from outside. StartChild runs this same test program again with a job string in its
// environment; the initializer of kChildMode finds it, hands it to RunChildJob and exits, so a
// child answers only through its exit code and standard output, which Finish collects. RunChild
// does both steps in turn, while the test with several writers starts all its children first and
// releases them through a shared pipe. The corruption tests change the hive file behind the
// registry's back and then look at what the next call answers.
extern char** environ;

namespace {

// --- The second registry client ----------------------------------------------------------------------------
// Started with ORVANTA_REGISTRY_CHILD set, this test program does one registry job and exits before any test
// runs, so each child is a fresh process with nothing of the parent's memory.

std::string HexOf(const BYTE* data, size_t size) {
  // Two lowercase digits per byte without separators, so 0x7F becomes "7f". No data gives an empty
  // string, and such a line of DumpValues ends in the space after the type.
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    hex += kDigits[data[i] >> 4];
    hex += kDigits[data[i] & 15];
  }
  return hex;
}

// One line per value, in enumeration order: "name type hex".
std::string DumpValues(HKEY key) {
  std::string out;
  WCHAR name[512];
  // One buffer of 1 MiB serves every value. Any result but success ends the loop, so dumped values
  // must fit in it and names in 511 characters plus terminator.
  std::vector<BYTE> data(1 << 20);
  for (DWORD i = 0;; ++i) {
    // The call overwrites length and size with what it found, so both go back to full capacity on
    // each round.
    DWORD length = 512, type = 0, size = static_cast<DWORD>(data.size());
    if (RegEnumValueW(key, i, name, &length, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
    out += text::ToUtf8(std::u16string(name, length)) + " " + std::to_string(type) + " " + HexOf(data.data(), size) +
           "\n";
  }
  return out;
}

// Waits until the parent closes the start pipe, so that every child begins together.
void WaitForStart() {
  // Children started by RunChild have no start pipe and begin at once.
  const char* fd = std::getenv("ORVANTA_REGISTRY_START_FD");
  if (!fd) return;
  char byte;
  while (::read(std::atoi(fd), &byte, 1) > 0) {
  }
}

// Each failing step has its own code from 90 to 97, so a failed exit code check in the parent
// already tells where the child stopped.
int RunChildJob(const std::string& job) {
  std::vector<std::string> parts;
  std::stringstream stream(job);
  // "write|Software\Busy|w0-|100" splits into four parts. A key or prefix therefore cannot contain
  // "|".
  for (std::string part; std::getline(stream, part, '|');) parts.push_back(part);
  if (parts.size() < 2) return 90;
  std::u16string subKey = text::FromUtf8(parts[1]);
  // Waiting comes after the parsing and before the first registry call, so the children's registry
  // work overlaps as much as possible.
  WaitForStart();
  HKEY key = nullptr;
  if (parts[0] == "write" && parts.size() == 4) {
    // write|<key>|<prefix>|<count>: values <prefix>0.. holding their number, and a subkey <prefix>.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
      return 91;
    std::u16string prefix = text::FromUtf8(parts[2]);
    HKEY sub = nullptr;
    if (RegCreateKeyExW(key, prefix.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr)) return 92;
    RegCloseKey(sub);
    // With prefix "theirs" and count 3 this stores theirs0 = 0, theirs1 = 1 and theirs2 = 2.
    for (DWORD i = 0, count = std::stoul(parts[3]); i < count; ++i) {
      std::u16string name = prefix + text::FromUtf8(std::to_string(i));
      if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4)) return 93;
    }
    return RegCloseKey(key) ? 94 : 0;
  }
  if (parts[0] == "dump") {
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key)) return 95;
    std::string out = DumpValues(key);
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The process ends through _exit, which does not flush stdio buffers; without this line the
    // parent could read an empty dump.
    std::fflush(stdout);
    return 0;
  }
  if (parts[0] == "delete") return RegDeleteTreeW(HKEY_CURRENT_USER, subKey.c_str()) ? 96 : 0;
  return 97;
}

// The initializer runs during static initialization, before main can start any test. _exit also
// skips destructors and exit handlers, which would otherwise run for a program that is only half
// initialized. In a normal run the variable is unset and the constant is just 0.
const int kChildMode = [] {
  if (const char* job = std::getenv("ORVANTA_REGISTRY_CHILD")) _exit(RunChildJob(job));
  return 0;
}();

// --- Starting children ------------------------------------------------------------------------------------

struct HiveChild {
  // Finish closes the descriptor and reaps the process, so each started child goes to Finish once.
  // Both fields stay -1 when StartChild could not make its pipe.
  pid_t pid = -1;
  int output = -1;  // read end of the child's standard output
};

// Everything that allocates memory is done before fork. Between fork and execve the child makes
// only plain system calls, because a lock held by another thread at the fork would stay locked in
// the child.
HiveChild StartChild(const std::string& job, int startFd = -1) {
  std::vector<std::string> env;
  // The child gets the parent's current environment, including the variables that choose the data
  // folder, and so works on the same hive files.
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back("ORVANTA_REGISTRY_CHILD=" + job);
  if (startFd >= 0) env.push_back("ORVANTA_REGISTRY_START_FD=" + std::to_string(startFd));
  std::vector<char*> envp;
  // The pointers lead into the strings of env, so env must be complete by now; adding another
  // entry could move them.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char program[] = "platform_tests";
  char* argv[] = {program, nullptr};

  int out[2];
  // O_CLOEXEC closes both pipe ends at execve. The copy that dup2 puts on descriptor 1 does not
  // carry the flag and stays open.
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  HiveChild child;
  child.pid = ::fork();
  if (child.pid == 0) {
    ::dup2(out[1], 1);
    if (startFd >= 0) ::fcntl(startFd, F_SETFD, 0);  // the one descriptor the child inherits
    ::execve("/proc/self/exe", argv, envp.data());
    // Reached only if execve failed. _exit keeps the copy of the test program from flushing the
    // parent's buffers a second time or running its exit handlers.
    _exit(127);
  }
  ::close(out[1]);
  // The parent has just closed its own write end; with that still open, Finish would never see the
  // end of the output.
  child.output = out[0];
  return child;
}

struct HiveChildResult {
  int exitCode = -1;
  std::string output;
};

// Reads to the end of the output before waiting for the exit. The other order could hang: a child
// with more output than the pipe holds blocks in its write and never exits.
HiveChildResult Finish(HiveChild child) {
  HiveChildResult result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(child.output, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.output.append(buffer, n);
  }
  ::close(child.output);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by signal 11 gives 139, which cannot be mistaken for the job codes 90 to 97 or
  // the 127 of a failed execve.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

HiveChildResult RunChild(const std::string& job) { return Finish(StartChild(job)); }

// A file that cannot be opened gives empty bytes, the same as an empty file.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Puts new content in place the way a foreign writer would: a new file renamed over the old one.
void ReplaceFile(const std::filesystem::path& path, const Bytes& bytes) {
  // The temporary file lies in the same folder, so the rename stays within one file system and
  // swaps the content in one step.
  auto temp = path.string() + ".foreign";
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // file before the rename.
  std::ofstream(temp, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::filesystem::rename(temp, path);
}

// Sorted because directory iteration has no fixed order.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class RegistryStorageTest : public RegistryTest {};

TEST_F(RegistryStorageTest, ANewProcessReadsEveryTypeBackExactly) {
  struct Stored {
    const char* name;
    DWORD type;
    Bytes data;
  };
  // The prefixes a- to h- make the order of this table the enumeration order, so the expected dump
  // can be built line by line. The bare string must come back as its two bytes, with no terminator
  // added.
  const Stored values[] = {
      {"a-text", REG_SZ, StringBytes(u"C:\\apps\\Müller 漢字")},
      {"b-expand", REG_EXPAND_SZ, StringBytes(u"%TEMP%\\x")},
      {"c-multi", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
      {"d-dword", REG_DWORD, NumberBytes<DWORD>(0x80000001)},
      {"e-qword", REG_QWORD, NumberBytes<ULONGLONG>(0xFFFFFFFF00000001ULL)},
      {"f-binary", REG_BINARY, {0, 0, 0xFF, 0x7F}},
      {"g-none", REG_NONE, {}},
      {"h-bare", REG_SZ, {'z', 0}},
  };
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Persist");
  std::string expected;
  for (const auto& v : values) {
    Set(key, text::FromUtf8(v.name).c_str(), v.type, v.data);
    expected += std::string(v.name) + " " + std::to_string(v.type) + " " + HexOf(v.data.data(), v.data.size()) + "\n";
  }
  ASSERT_EQ(ERROR_SUCCESS, RegCloseKey(key));

  // The other spelling shows that names read from the file are also found without regard to case.
  HiveChildResult child = RunChild("dump|software\\PERSIST");
  ASSERT_EQ(0, child.exitCode);
  EXPECT_EQ(expected, child.output);
}

TEST_F(RegistryStorageTest, ChangesOfAnotherProcessAreSeenWithoutReopening) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Shared");
  Set(key, u"mine", REG_DWORD, NumberBytes<DWORD>(1));

  ASSERT_EQ(0, RunChild("write|Software\\Shared|theirs|3").exitCode);
  DWORD number = 0, size = 4;
  EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(key, nullptr, u"theirs2", RRF_RT_DWORD, nullptr, &number, &size));
  EXPECT_EQ(2u, number);
  EXPECT_TRUE(KeyExists(key, u"theirs"));
  Bytes data;
  DWORD type = 0;
  EXPECT_EQ(ERROR_SUCCESS, Query(key, u"mine", type, data));  // the other process kept what was here

  ASSERT_EQ(0, RunChild("delete|Software\\Shared").exitCode);
  // The handle is still valid but its key is gone, hence this code and not ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(ERROR_KEY_DELETED, Query(key, u"mine", type, data));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Shared"));
}

TEST_F(RegistryStorageTest, ProcessesWritingAtOnceLoseNothing) {
  constexpr int kWriters = 4, kValues = 100;
  const std::string corruptBefore = platform::RegistryLastCorruptFile();  // process-wide, earlier tests may set it
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Busy");
  Set(key, u"before", REG_DWORD, NumberBytes<DWORD>(0));

  int start[2];
  // O_CLOEXEC keeps the write end out of the children. A child holding its own copy would wait for
  // an end of file that cannot come.
  ASSERT_EQ(0, ::pipe2(start, O_CLOEXEC));
  std::vector<HiveChild> children;
  for (int w = 0; w < kWriters; ++w)
    children.push_back(StartChild("write|Software\\Busy|w" + std::to_string(w) + "-|" + std::to_string(kValues),
                                  start[0]));
  ::close(start[0]);
  ::close(start[1]);  // go
  // The parent writes while the children do, which makes five writers on one key. A writer that
  // saved a stale copy of the hive would wipe out values of the others.
  for (DWORD i = 0; i < kValues; ++i) {
    std::u16string name = u"parent-" + text::FromUtf8(std::to_string(i));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4));
  }
  for (auto& child : children) EXPECT_EQ(0, Finish(child).exitCode);

  DWORD subkeys = 0, values = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(kWriters), subkeys);
  // One value "before" plus five writers with 100 each gives 501.
  EXPECT_EQ(static_cast<DWORD>(1 + (kWriters + 1) * kValues), values);
  for (int w = 0; w < kWriters; ++w) {
    for (DWORD i = 0; i < kValues; ++i) {
      std::u16string name = text::FromUtf8("w" + std::to_string(w) + "-" + std::to_string(i));
      // Starts at a number no writer stores, so the value 0 cannot pass without being read.
      DWORD number = ~0u, size = 4;
      ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(key, nullptr, name.c_str(), RRF_RT_DWORD, nullptr, &number, &size));
      EXPECT_EQ(i, number);
    }
  }
  // Nobody ever saw half a file, and no temporary file was left behind.
  EXPECT_EQ(corruptBefore, platform::RegistryLastCorruptFile());
  EXPECT_EQ((std::vector<std::string>{"HKCU.hive", "HKCU.hive.lock"}), FilesIn(Home() / "registry"));
}

TEST_F(RegistryStorageTest, EachWriteReplacesTheFileWhole) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Atomic");
  // The old file still exists while its replacement is written, so the two cannot share an inode
  // number.
  struct stat before{}, after{};
  ASSERT_EQ(0, ::stat(HivePath("HKCU").c_str(), &before));
  Set(key, u"v", REG_DWORD, NumberBytes<DWORD>(1));
  ASSERT_EQ(0, ::stat(HivePath("HKCU").c_str(), &after));
  // A new file renamed into place, never the old one rewritten where it stands.
  EXPECT_NE(before.st_ino, after.st_ino);
  EXPECT_EQ(0600u, after.st_mode & 0777);
}

TEST_F(RegistryStorageTest, DataFolderIsCreatedWhenMissing) {
  auto nested = Home() / "not" / "yet";
  ::setenv("ORVANTA_HOME", nested.c_str(), 1);
  Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvanta");
  EXPECT_TRUE(std::filesystem::exists(nested / "registry" / "HKLM.hive"));
}

TEST_F(RegistryStorageTest, DataFolderDefaultsToTheUserShareFolder) {
  std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::unsetenv("ORVANTA_HOME");
  ::setenv("HOME", Home().c_str(), 1);
  HKEY key = nullptr;
  LSTATUS rc = RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Default", &key);
  RegCloseKey(key);
  ::setenv("HOME", savedHome.c_str(), 1);
  // Checked only after HOME is restored, because a failed ASSERT leaves the test at once.
  ASSERT_EQ(ERROR_SUCCESS, rc);
  EXPECT_TRUE(std::filesystem::exists(Home() / ".local" / "share" / "orvanta" / "registry" / "HKCU.hive"));
}

TEST_F(RegistryStorageTest, HomeChangesBetweenCallsAreFollowed) {
  auto first = Home() / "first", second = Home() / "second";
  ::setenv("ORVANTA_HOME", first.c_str(), 1);
  Create(HKEY_CURRENT_USER, u"Software\\OnlyInFirst");
  ::setenv("ORVANTA_HOME", second.c_str(), 1);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\OnlyInFirst"));
  ::setenv("ORVANTA_HOME", first.c_str(), 1);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\OnlyInFirst"));
}

namespace {

struct Corruption {
  const char* label;
  Bytes (*damage)(Bytes);
};

// The indexes 0, 8 and 23 depend on the hive layout and have to follow any change to it. XOR
// changes a byte whatever it held, while a fixed value works only where the sound file holds
// another.
const Corruption kCorruptions[] = {
    {"empty file", [](Bytes) { return Bytes(); }},
    {"header cut short", [](Bytes b) { return Bytes(b.begin(), b.begin() + 10); }},
    {"header only", [](Bytes b) { return Bytes(b.begin(), b.begin() + 32); }},
    {"half the file", [](Bytes b) { return Bytes(b.begin(), b.begin() + b.size() / 2); }},
    {"last byte missing", [](Bytes b) { return Bytes(b.begin(), b.end() - 1); }},
    {"bytes after the end", [](Bytes b) { return b.push_back(0), b; }},
    {"wrong magic", [](Bytes b) { return b[0] ^= 0x20, b; }},
    {"unknown version", [](Bytes b) { return b[8] = 99, b; }},
    {"flipped payload byte", [](Bytes b) { return b[b.size() - 3] ^= 0x01, b; }},
    {"text instead of a hive", [](Bytes) { return Bytes{'[', 'H', 'K', 'C', 'U', ']', '\n'}; }},
    {"huge length", [](Bytes b) { return b[23] = 0x7F, b; }},
};

}  // namespace

// Each round writes a sound hive, damages it and leaves a sound one for the next round. The HKLM
// hive is written once before the loop and must survive all rounds.
TEST_F(RegistryStorageTest, CorruptHiveIsSetAsideAndTheHiveStartsEmpty) {
  HKEY machine = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Untouched");
  Set(machine, u"still", REG_DWORD, NumberBytes<DWORD>(7));
  std::vector<std::string> setAside;
  for (const auto& c : kCorruptions) {
    SCOPED_TRACE(c.label);
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kept");
    Set(key, u"value", REG_SZ, StringBytes(u"before the damage"));
    Bytes damaged = c.damage(ReadFile(HivePath("HKCU")));
    ReplaceFile(HivePath("HKCU"), damaged);

    testing::internal::CaptureStderr();
    // This is the first call after the damage, so the damage is found and reported here, inside
    // the capture.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Kept"));
    std::string reported = testing::internal::GetCapturedStderr();

    std::string aside = platform::RegistryLastCorruptFile();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(HivePath("HKCU").string(), aside.substr(0, aside.find(".corrupt-")));
    EXPECT_EQ(damaged, ReadFile(aside));  // kept exactly as found
    EXPECT_NE(std::string::npos, reported.find(aside));
    EXPECT_FALSE(std::filesystem::exists(HivePath("HKCU")));  // nothing written over it either
    // Every round needs a new name, or a later corrupt file would overwrite an earlier one.
    EXPECT_EQ(setAside.end(), std::find(setAside.begin(), setAside.end(), aside));
    setAside.push_back(aside);

    // The handle opened before names a key that is gone; new writes make a sound hive again.
    EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueExW(key, u"v", 0, REG_NONE, nullptr, 0));
    HKEY fresh = Create(HKEY_CURRENT_USER, u"Software\\After");
    Set(fresh, u"value", REG_DWORD, NumberBytes<DWORD>(1));
    HiveChildResult child = RunChild("dump|Software\\After");
    EXPECT_EQ(0, child.exitCode);
    // Type 4 is REG_DWORD, and the number 1 is stored with its lowest byte first.
    EXPECT_EQ("value 4 01000000\n", child.output);
  }
  for (const auto& file : setAside) EXPECT_TRUE(std::filesystem::exists(file)) << file;
  DWORD number = 0, size = 4;
  EXPECT_EQ(ERROR_SUCCESS,
            RegGetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Untouched", u"still", RRF_RT_DWORD, nullptr, &number, &size));
  EXPECT_EQ(7u, number);
}

TEST_F(RegistryStorageTest, HiveCutShortInPlaceIsNoticed) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kept");
  Set(key, u"value", REG_BINARY, Bytes(64, 0xAB));
  // Unlike ReplaceFile this keeps the same inode, so the change has to be noticed by other means.
  // Cutting to 40 bytes must lose part of the 64-byte value.
  std::filesystem::resize_file(HivePath("HKCU"), 40);
  testing::internal::CaptureStderr();
  DWORD type = 0;
  Bytes data;
  EXPECT_EQ(ERROR_KEY_DELETED, Query(key, u"value", type, data));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(40u, std::filesystem::file_size(platform::RegistryLastCorruptFile()));
}

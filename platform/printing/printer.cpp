// printer.cpp - the layer's one printer: the default printer from the registry, and jobs printed as text
// files that appear whole when the job ends.
#include "win/printing.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "win/error.h"
#include "win/paths.h"
#include "win/registry.h"
#include "win/text.h"

namespace platform {

struct PrintJob {
  std::u16string title;
  std::u16string printer;
  int copies = 1;
  std::string text;  // UTF-8, lines ended by LF
  bool pendingCr = false;
};

namespace {

constexpr const char16_t* kPrinterKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr const char16_t* kDefaultDevice = u"Orvanta Text Printer,Orvanta Text,PRINTED:";

bool FailPrinting(DWORD code) {
  SetLastError(code);
  return false;
}

// The "Device" value: the layer's printer when there is no value, empty when no printer is installed.
std::u16string DeviceValue() {
  DWORD size = 0;
  LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPrinterKey, u"Device", RRF_RT_REG_SZ, nullptr, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return kDefaultDevice;
  if (status != ERROR_SUCCESS || size < sizeof(char16_t)) return {};
  std::u16string value(size / sizeof(char16_t), u'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, kPrinterKey, u"Device", RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
      ERROR_SUCCESS)
    return {};
  value.resize(text::Length(value.c_str()));
  return value;
}

std::u16string_view TrimDevicePart(std::u16string_view part) {
  while (!part.empty() && part.front() == u' ') part.remove_prefix(1);
  while (!part.empty() && part.back() == u' ') part.remove_suffix(1);
  return part;
}

// Adds text to the job's lines: CR LF, a lone CR and LF each end one line. A CR at the end of one piece waits
// for the next, which may begin with its LF.
void AppendJobLines(PrintJob& job, std::u16string_view piece) {
  std::u16string line;
  for (char16_t c : piece) {
    if (job.pendingCr) {
      job.pendingCr = false;
      job.text += text::ToUtf8(line);
      line.clear();
      job.text += '\n';
      if (c == u'\n') continue;
    }
    if (c == u'\r') {
      job.pendingCr = true;
    } else if (c == u'\n') {
      job.text += text::ToUtf8(line);
      line.clear();
      job.text += '\n';
    } else {
      line += c;
    }
  }
  job.text += text::ToUtf8(line);
}

std::string JobFileText(const PrintJob& job) {
  std::string out = "Title: " + text::ToUtf8(job.title) + "\nPrinter: " + text::ToUtf8(job.printer) +
                    "\nCopies: " + std::to_string(job.copies) + "\n\n" + job.text;
  if (job.pendingCr) out += '\n';
  return out;
}

// The number after the highest job in the folder.
unsigned NextJobNumber(const std::filesystem::path& folder) {
  unsigned highest = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (name.size() != 10 || name.compare(6, 4, ".txt") != 0) continue;
    char* end = nullptr;
    unsigned long number = std::strtoul(name.c_str(), &end, 10);
    if (end == name.c_str() + 6 && number > highest) highest = static_cast<unsigned>(number);
  }
  return highest + 1;
}

bool WriteJobBytes(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// Writes the job beside its final name, then moves it to the first free number: readers and other
// processes printing at the same time never see half a job or lose one.
bool PrintJobFile(const PrintJob& job) {
  std::filesystem::path folder = PrintedFolder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return FailPrinting(ErrorFromErrno(error.value()));
  std::string temp = (folder / ".job-XXXXXX").string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return FailPrinting(SetLastErrorFromErrno(errno));
  bool written = WriteJobBytes(fd, JobFileText(job));
  int writeError = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    writeError = errno;
  }
  if (!written) {
    ::unlink(temp.c_str());
    return FailPrinting(ErrorFromErrno(writeError));
  }
  for (unsigned number = NextJobNumber(folder);; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "%06u.txt", number);
    std::string target = (folder / name).string();
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    int renameError = errno;
    ::unlink(temp.c_str());
    return FailPrinting(ErrorFromErrno(renameError));
  }
}

}  // namespace

bool DefaultPrinter(PrinterInfo& printer) {
  printer = {};
  std::u16string device = DeviceValue();
  std::u16string_view rest = device;
  std::u16string_view parts[3];
  for (auto& part : parts) {
    size_t comma = rest.find(u',');
    part = TrimDevicePart(rest.substr(0, comma));
    rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
  }
  if (parts[0].empty()) return FailPrinting(ERROR_INVALID_PRINTER_NAME);
  printer.name = parts[0];
  printer.driver = parts[1];
  printer.port = parts[2];
  return true;
}

std::string PrintedFolder() { return DataFolder() + "/printed"; }

PrintJob* StartPrintJob(std::u16string_view title, int copies) {
  if (copies < 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    PrinterInfo printer;
    if (!DefaultPrinter(printer)) return nullptr;
    auto job = std::make_unique<PrintJob>();
    job->title = title;
    job->printer = printer.name;
    job->copies = copies;
    return job.release();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

bool WritePrintJob(PrintJob* job, std::u16string_view text) {
  if (!job) return FailPrinting(ERROR_INVALID_HANDLE);
  try {
    AppendJobLines(*job, text);
    return true;
  } catch (const std::bad_alloc&) {
    return FailPrinting(ERROR_NOT_ENOUGH_MEMORY);
  }
}

bool EndPrintJob(PrintJob* job) {
  if (!job) return FailPrinting(ERROR_INVALID_HANDLE);
  std::unique_ptr<PrintJob> owned(job);
  try {
    return PrintJobFile(*owned);
  } catch (const std::bad_alloc&) {
    return FailPrinting(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace platform

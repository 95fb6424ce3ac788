// svn_result.cpp - the one place where libsvn errors become numbers and texts.
#include "svn_result.h"

#include <windows.h>

#include <sys/stat.h>

#include <string_view>

#include "local_paths.h"

namespace svnclient {

namespace {

// The repository layers' ways of saying that a commit started from older revisions than the repository's.
bool IsCommitOutOfDate(apr_status_t code) {
  return code == SVN_ERR_WC_NOT_UP_TO_DATE || code == SVN_ERR_FS_TXN_OUT_OF_DATE || code == SVN_ERR_FS_CONFLICT ||
         code == SVN_ERR_RA_OUT_OF_DATE;
}

}  // namespace

int32_t ErrorNumber(const svn_error_t* err) {
  if (!err) return 0;
  // A server that refused the log-on is reported as that, not as the session it would not open, so that a
  // caller can ask the user again instead of calling the server unreachable.
  for (const svn_error_t* link = err; link; link = link->child)
    if (link->apr_err == SVN_ERR_RA_NOT_AUTHORIZED) return SVN_ERR_RA_NOT_AUTHORIZED;
  // Each repository access layer names an out-of-date commit its own way: callers get the working copy's one
  // number for it, which tells them to update first.
  for (const svn_error_t* link = err; link; link = link->child)
    if (IsCommitOutOfDate(link->apr_err)) return SVN_ERR_WC_NOT_UP_TO_DATE;
  return err->apr_err != 0 ? static_cast<int32_t>(err->apr_err) : static_cast<int32_t>(SVN_ERR_BASE);
}

namespace {

// Messages quote repository paths ('/trunk/a.txt') the same way as host paths; only a path that is on disk,
// or whose folder below the root is, is taken for a host path.
bool IsHostPath(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return true;
  size_t slash = path.rfind('/');
  return slash != 0 && slash != std::string::npos && ::stat(path.substr(0, slash).c_str(), &st) == 0;
}

}  // namespace

std::u16string ShowWindowsPaths(const char* message) {
  std::string_view rest(message ? message : "");
  std::u16string out;
  // libsvn quotes paths as 'path'; only those that start at the root are host paths.
  for (;;) {
    size_t open = rest.find("'/");
    size_t close = open == std::string_view::npos ? open : rest.find('\'', open + 1);
    if (close == std::string_view::npos) break;
    out += text::FromUtf8(rest.substr(0, open + 1));
    std::string path(rest.substr(open + 1, close - open - 1));
    out += IsHostPath(path) ? WindowsPath(path) : text::FromUtf8(path);
    rest.remove_prefix(close);
    out += u'\'';
    rest.remove_prefix(1);
  }
  out += text::FromUtf8(rest);
  return out;
}

std::u16string ErrorText(svn_error_t* err) {
  std::u16string result;
  std::u16string previous;
  for (const svn_error_t* link = svn_error_purge_tracing(err); link; link = link->child) {
    char buffer[512];
    std::u16string line = ShowWindowsPaths(svn_err_best_message(link, buffer, sizeof buffer));
    if (line.empty() || line == previous) continue;
    if (!result.empty()) result += u"; ";
    result += line;
    previous = std::move(line);
  }
  return result;
}

}  // namespace svnclient

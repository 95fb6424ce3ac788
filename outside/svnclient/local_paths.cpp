// local_paths.cpp - translation of callers' paths, URLs and texts.
#include "local_paths.h"

#include <windows.h>

#include <svn_dirent_uri.h>
#include <svn_error_codes.h>
#include <svn_path.h>
#include <svn_string.h>

#include <algorithm>

namespace svnclient {

namespace {

// Gives LocalPath, Url and UrlOrLocalPath the same error for an empty argument.
svn_error_t* MissingArgument() {
  return svn_error_create(SVN_ERR_INCORRECT_PARAMS, nullptr, "A required path or URL is missing");
}

}  // namespace

svn_error_t* LocalPath(const char16_t* windowsPath, apr_pool_t* pool, const char** out) {
  if (text::Length(windowsPath) == 0) return MissingArgument();
  std::string host;
  // The host form comes first, because the canonical form that libsvn expects of its paths is
  // built from it.
  if (!platform::ToHostPath(windowsPath, host))
    return svn_error_createf(SVN_ERR_BAD_FILENAME, nullptr, "Invalid path '%s'",
                             text::ToUtf8(windowsPath).c_str());
  // The result is allocated in pool and does not depend on host, which ends with this function.
  return svn_dirent_canonicalize_safe(out, nullptr, host.c_str(), pool, pool);
}

svn_error_t* Url(const char16_t* url, apr_pool_t* pool, const char** out) {
  if (text::Length(url) == 0) return MissingArgument();
  std::string utf8 = text::ToUtf8(url);
  if (!svn_path_is_url(utf8.c_str()))
    return svn_error_createf(SVN_ERR_RA_ILLEGAL_URL, nullptr, "'%s' is not a URL", utf8.c_str());
  svn_error_t* err = svn_uri_canonicalize_safe(out, nullptr, utf8.c_str(), pool, pool);
  // The original error is kept as the cause, while callers see SVN_ERR_RA_ILLEGAL_URL for either
  // kind of bad URL.
  if (err) return svn_error_createf(SVN_ERR_RA_ILLEGAL_URL, err, "Illegal URL '%s'", utf8.c_str());
  return SVN_NO_ERROR;
}

svn_error_t* UrlOrLocalPath(const char16_t* text, apr_pool_t* pool, const char** out) {
  if (text::Length(text) == 0) return MissingArgument();
  // The URL test has to come first, since LocalPath would treat a URL as a file name.
  if (svn_path_is_url(text::ToUtf8(text).c_str())) return Url(text, pool, out);
  return LocalPath(text, pool, out);
}

svn_error_t* LocalPaths(const char16_t* const* files, int32_t count, apr_pool_t* pool, apr_array_header_t** out) {
  // A null list is accepted when count is 0 and yields an empty array.
  if (count < 0 || (count > 0 && !files))
    return svn_error_create(SVN_ERR_INCORRECT_PARAMS, nullptr, "The path list is invalid");
  *out = apr_array_make(pool, count, sizeof(const char*));
  for (int32_t i = 0; i < count; ++i) {
    const char* path;
    // The first bad path ends the conversion and leaves *out partly filled, so callers may use it
    // only on success.
    SVN_ERR(LocalPath(files[i], pool, &path));
    APR_ARRAY_PUSH(*out, const char*) = path;
  }
  return SVN_NO_ERROR;
}

const char* Utf8(const char16_t* text, apr_pool_t* pool) {
  // The converted string is a temporary that ends with this statement, so its text is copied into
  // pool.
  return apr_pstrdup(pool, text::ToUtf8(text::View(text)).c_str());
}

std::u16string WindowsPath(const std::string& localPath) {
  std::u16string windows = platform::FromHostPath(localPath);
  // An empty translation means there is no Windows form; the path is then shown as it stands
  // rather than lost.
  return windows.empty() ? text::FromUtf8(localPath) : windows;
}

std::u16string ShownPath(const char* pathOrUrl) {
  if (!pathOrUrl || !*pathOrUrl) return std::u16string();
  if (svn_dirent_is_absolute(pathOrUrl)) return WindowsPath(pathOrUrl);
  // URLs and relative paths arrive here and are only converted to UTF-16.
  return text::FromUtf8(pathOrUrl);
}

svn_error_t* CopyOut(std::u16string_view text, char16_t* buffer, int32_t capacity) {
  // capacity includes the terminator: 260 holds 259 characters, and a text of 260 is refused.
  // Nothing is written on refusal.
  if (!buffer || capacity <= 0 || text.size() >= static_cast<size_t>(capacity))
    return svn_error_createf(SVN_ERR_INCORRECT_PARAMS, nullptr,
                             "The buffer of %d characters cannot hold a text of %d characters", capacity,
                             static_cast<int>(text.size()));
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = u'\0';
  return SVN_NO_ERROR;
}

void CopyOutShortened(std::u16string_view text, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return;
  // One place is kept for the terminator, so a capacity of 1 yields an empty text.
  size_t length = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy(text.begin(), text.begin() + length, buffer);
  buffer[length] = u'\0';
}

}  // namespace svnclient

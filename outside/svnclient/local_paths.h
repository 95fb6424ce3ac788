// local_paths.h - Windows paths, URLs and texts of callers in the forms libsvn takes, and back.
#pragma once

#include <apr_pools.h>
#include <apr_tables.h>
#include <svn_error.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace svnclient {

// The canonical host path of a Windows path; SVN_ERR_BAD_FILENAME when no drive holds it.
svn_error_t* LocalPath(const char16_t* windowsPath, apr_pool_t* pool, const char** out);
// The canonical form of a URL; SVN_ERR_RA_ILLEGAL_URL when the text is not one.
svn_error_t* Url(const char16_t* url, apr_pool_t* pool, const char** out);
// A URL when the text is one, else a Windows path.
svn_error_t* UrlOrLocalPath(const char16_t* text, apr_pool_t* pool, const char** out);
// An array of host paths for a caller's path list.
svn_error_t* LocalPaths(const char16_t* const* files, int32_t count, apr_pool_t* pool, apr_array_header_t** out);
// UTF-8 copy of a caller's text; null reads as empty.
const char* Utf8(const char16_t* text, apr_pool_t* pool);

// The Windows path of a host path, or the host path itself when no drive holds it.
std::u16string WindowsPath(const std::string& localPath);
// A path or URL from libsvn as the caller sees it.
std::u16string ShownPath(const char* pathOrUrl);

// Copies text and its terminator into buffer of capacity characters; SVN_ERR_INCORRECT_PARAMS when it does
// not fit.
svn_error_t* CopyOut(std::u16string_view text, char16_t* buffer, int32_t capacity);
// As CopyOut, but cuts the text to fit: for texts that are only shown.
void CopyOutShortened(std::u16string_view text, char16_t* buffer, int32_t capacity);

}  // namespace svnclient

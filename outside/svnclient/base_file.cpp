// base_file.cpp - the base version of a file, for viewers that compare it with the working file.
#include <windows.h>

#include <svn_client.h>
#include <svn_dirent_uri.h>
#include <svn_error_codes.h>
#include <svn_io.h>
#include <svn_wc.h>

#include <cstring>

#include "local_paths.h"
#include "node_status.h"
#include "operations.h"

namespace svnclient {

namespace {

// WriteBaseFile and QueryBaseRevision both pass through here first, so neither has to test again
// for a null status, an unversioned path or a missing base revision.
svn_error_t* BaseOf(Session& session, apr_pool_t* pool, const char* target, svn_client_status_t** status) {
  SVN_ERR(StatusOfNode(session, target, false, pool, status));
  if (!*status || !(*status)->versioned)
    return svn_error_createf(SVN_ERR_WC_PATH_NOT_FOUND, nullptr, "'%s' is not under version control", target);
  // A file scheduled for addition is versioned but has nothing committed to compare with, so it is
  // refused even if it carries a valid revision number.
  if (!SVN_IS_VALID_REVNUM((*status)->revision) || (*status)->node_status == svn_wc_status_added)
    return svn_error_createf(SVN_ERR_CLIENT_BAD_REVISION, nullptr, "'%s' has no base version", target);
  return SVN_NO_ERROR;
}

// The working copy's own temporary folder: cleaned up with the working copy, and inside a mapped drive.
svn_error_t* TemporaryFolder(Session& session, apr_pool_t* pool, const char* target, const char** folder) {
  const char* root;
  SVN_ERR(svn_client_get_wc_root(&root, target, session.Context(), pool, pool));
  *folder = svn_dirent_join_many(pool, root, svn_wc_get_adm_dir(pool), "tmp", SVN_VA_NULL);
  // A folder that already exists is no error here, so repeated calls can share it.
  return svn_io_make_dir_recursively(*folder, pool);
}

}  // namespace

svn_error_t* WriteBaseFile(Session& session, apr_pool_t* pool, const char16_t* path, bool expandKeywords,
                           std::u16string& basePath) {
  const char* target;
  SVN_ERR(LocalPath(path, pool, &target));
  svn_client_status_t* status;
  SVN_ERR(BaseOf(session, pool, target, &status));
  if (status->kind != svn_node_file)
    return svn_error_createf(SVN_ERR_CLIENT_IS_DIRECTORY, nullptr, "'%s' is not a file", target);
  const char* folder;
  SVN_ERR(TemporaryFolder(session, pool, target, &folder));

  // "name-base.ext", so that a viewer still recognises the file's type.
  const char* name = svn_dirent_basename(target, pool);
  // Only the last dot splits the name: "a.b.txt" gives the stem "a.b" and the extension ".txt",
  // hence "a.b-base.txt". A leading dot does not count, so ".profile" becomes ".profile-base".
  const char* dot = std::strrchr(name, '.');
  const char* stem = dot && dot != name ? apr_pstrndup(pool, name, dot - name) : name;
  const char* extension = dot && dot != name ? dot : "";
  apr_file_t* file;
  const char* copy;
  // If the name is taken, libsvn adds a number instead of overwriting. svn_io_file_del_none lets
  // the file outlive the pool, since the caller receives only its path.
  SVN_ERR(svn_io_open_uniquely_named(&file, &copy, folder, apr_pstrcat(pool, stem, "-base", SVN_VA_NULL),
                                     extension, svn_io_file_del_none, pool, pool));
  svn_stream_t* out = svn_stream_from_aprfile2(file, FALSE, pool);
  svn_opt_revision_t base{};
  base.kind = svn_opt_revision_base;
  svn_error_t* err = svn_client_cat3(nullptr, out, target, &base, &base, expandKeywords, session.Context(), pool, pool);
  // The stream owns the file (disown is FALSE), so this closes it, which must happen before the
  // removal below. A failed close counts as a failure too, as the copy may be incomplete.
  err = svn_error_compose_create(err, svn_stream_close(out));
  if (err) return svn_error_compose_create(err, svn_io_remove_file2(copy, TRUE, pool));
  basePath = WindowsPath(copy);
  return SVN_NO_ERROR;
}

// For a file updated to revision 50 but last changed in 42, lastChanged gives 42; without it the
// result is 50.
svn_error_t* QueryBaseRevision(Session& session, apr_pool_t* pool, const char16_t* path, bool lastChanged,
                               svn_revnum_t* revision) {
  const char* target;
  SVN_ERR(LocalPath(path, pool, &target));
  svn_client_status_t* status;
  SVN_ERR(BaseOf(session, pool, target, &status));
  *revision = lastChanged ? status->changed_rev : status->revision;
  return SVN_NO_ERROR;
}

}  // namespace svnclient

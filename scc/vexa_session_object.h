// vexa_session_object.h - the body shared by both kinds of open-library-API session, and the two kinds. The
// base does every step; a kind answers only where they differ: connecting and closing, whether anything is
// fetched from the provider, and the import-only question.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/shared_allocation.h"
#include "scc/vexa_session.h"

struct ImportListRecord;

class CQX_SourceControl;

class CQX_VexaSession : public IQX_VexaSourceControl, public qxlib::SharedAllocation {
 public:
  // scc/vexa_session.cpp: the caller's record is kept, not copied; its local path (and the "DU Dovezi"
  // project) are made absolute in place. The client gets credentialText as its last argument.
  CQX_VexaSession(IQX_ServiceContainer* owner, VexaConnectInfo* info, LPCWSTR credentialText, LONG offline);

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  void DeletingDestructor(UINT flags) override;

  // scc/vexa_session.cpp
  HRESULT Connect() override;
  HRESULT ExcludeLibraryList(LPCWSTR* names, LONG count) override;
  HRESULT GetSourceControl(IQX_SourceControl** out) override;
  HRESULT GetImportOnly(LONG* importOnly) override;
  HRESULT Close() override;
  HRESULT GetLatestVersion(LONG count, LPCWSTR* names) override;
  HRESULT GetOffline(LONG* offline) override;
  HRESULT SetStatusCacheFile(LPCWSTR name) override;
  // scc/vexa_target.cpp
  HRESULT SetTarget(IStringObject* target, LONG flags, IEnumObjects** out) override;
  // scc/vexa_refresh.cpp
  HRESULT RefreshTarget(LONG kind) override;

  // What tests and the kinds read back.
  LONG Flags() const { return m_flags; }
  LPCWSTR StatusCacheFile() const { return m_statusCacheFile.empty() ? nullptr : m_statusCacheFile.c_str(); }

 protected:
  virtual ~CQX_VexaSession();

  // The kinds' differences.
  virtual HRESULT ConnectClient() = 0;          // the client connected, the result for the caller
  virtual void BeforeClose() {}                 // before the client is disconnected
  virtual bool FetchesFromProvider() const = 0;  // target, application source and entries come from the provider
  virtual LONG ImportOnlyAnswer() const = 0;

  // Runs the file-map program on the local project path ("-u " when closing) and waits for it.
  void RunFileMapProgram(bool closing);
  HRESULT ConnectAndMapResult();

  ShrPool* Pool() const;
  LONG OfflineFlag() const { return m_offline; }
  IQX_SourceControl* Client() const { return m_client; }

 private:
  void CreateClient(LPCWSTR credentialText);
  // A path made absolute against the current directory, lower-cased unless case-sensitive; false when the
  // current directory cannot be read.
  bool FullPathFromCurrentDirectory(LPCWSTR name, std::u16string& path) const;
  std::u16string Cased(std::u16string path) const;
  void ResolveRecordPath(WCHAR* field, LPCWSTR currentDirectory) const;
  InterfacePtr<IQX_SourceControlOperations> Operations() const;
  void LogNoInterface() const;
  void FreeImportList();

  // scc/vexa_target.cpp
  HRESULT CheckOfflineFlags();
  HRESULT FetchTargetFile(LPCWSTR targetPath);
  HRESULT ReadTargetFile(LPCWSTR targetPath, LPCWSTR folder, std::u16string& libraryList);
  void FillLibraryLists(const std::u16string& libraryList, LPCWSTR folder);
  HRESULT CreateMissingLibraries(LPCWSTR targetPath);
  HRESULT MakeApplicationCurrent();
  HRESULT BootstrapApplication();
  // scc/vexa_refresh.cpp
  void BuildImportListFromMaps(IEnumObjects* libraries);
  void FetchMarkedRecords(IQX_SourceControlOperations* operations);
  void RefreshSccMetadata();
  // Deletes the source files of the records marked for import, except those whose import failed.
  void DeleteImportedSources(const std::vector<const ImportListRecord*>& failed);
  void FillHandleSlot();

  // Fields in the order of the session's record.
  std::atomic<LONG> m_references{1};
  IQX_SourceControl* m_client = nullptr;        // null after Close
  VexaConnectInfo* m_info = nullptr;            // the caller's
  VexaSessionContext* m_context = nullptr;      // the owner's
  IQX_ServiceContainer* m_owner = nullptr;      // referenced
  IStringObject* m_targetPath = nullptr;
  std::u16string m_applicationName;
  std::u16string m_applicationLibrary;
  ICollectionObject* m_libraries = nullptr;
  ICollectionObject* m_refreshLibraries = nullptr;
  ShrList* m_importList = nullptr;              // ImportListRecords of the context's pool
  LONG m_logLevel = 0;
  LONG m_flags = 0;
  LONG m_caseSensitive = 0;
  LONG m_offline = 0;
  CQX_SourceControl* m_clientObject = nullptr;  // referenced
  std::u16string m_statusCacheFile;
};

// Driven by the provider: fetches what it imports, and reports how the connection went.
class CQX_VexaSourceControl final : public CQX_VexaSession {
 public:
  using CQX_VexaSession::CQX_VexaSession;

 protected:
  HRESULT ConnectClient() override { return ConnectAndMapResult(); }
  bool FetchesFromProvider() const override { return true; }
  LONG ImportOnlyAnswer() const override { return (Flags() & kVexaImportOnly) ? 1 : 0; }
};

// Works from the local project folder and the map files; offline it runs the file-map program around the
// connection.
class CQX_VexaSourceControlEx final : public CQX_VexaSession {
 public:
  using CQX_VexaSession::CQX_VexaSession;

 protected:
  HRESULT ConnectClient() override;
  void BeforeClose() override;
  bool FetchesFromProvider() const override { return false; }
  LONG ImportOnlyAnswer() const override { return 1; }
};

// One object of an import list, in the context's pool; the layout of the import service's items.
struct ImportListRecord {
  LPWSTR entryFileName;
  LPWSTR libraryPath;
  LPWSTR sourceFilePath;
  LPWSTR version;
  void* reserved;
  INT_PTR status;
  INT_PTR resultMessage;
  INT_PTR flags;
};

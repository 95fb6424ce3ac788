// source_control_properties.h - the settings object every SCC client owns: its connection texts, the
// workspace's options and the values of the profile's "library" section that the client reads.
#pragma once

#include <qxsys190/context.h>

#include <atomic>

#include "framework/holders/shared_allocation.h"
#include "framework/utilities/source_control_properties.h"
#include "scc/source_control_exports.h"

// Keeps one client's settings behind a COM interface. The texts go in through Keep and come out
// through HandOut as string objects, and most of the numbers pass through Store and Give as plain
// LONG values. Some numbers lie in the m_options block and others in fields of their own, so
// assigning the block anew leaves the latter alone. Only the reference count is atomic: callers
// that share the object between threads must order their own sets and gets.
class CQX_SourceControlProperties final : public IQX_SourceControlProperties, public qxlib::SharedAllocation {
 public:
  // Any text may be null; a null credential text is kept as an empty one.
  CQX_SourceControlProperties(IUnknown* ideObject, LPCWSTR provider, LPCWSTR userId, LPCWSTR project,
                              LPCWSTR auxProject, LPCWSTR localRoot, LPCWSTR credentialText);

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  // The last release runs the deleting destructor, which releases the seven texts.
  ULONG Release() override;

  HRESULT GetLogFile(IStringObject** out) override;
  HRESULT SetLogFile(IStringObject* file) override;
  HRESULT SetProvider(IStringObject* text) override { return Keep(m_provider, text); }
  HRESULT GetProvider(IStringObject** out) override { return HandOut(m_provider, out); }
  HRESULT SetUserId(IStringObject* text) override { return Keep(m_userId, text); }
  HRESULT GetUserId(IStringObject** out) override { return HandOut(m_userId, out); }
  HRESULT SetProject(IStringObject* text) override { return Keep(m_project, text); }
  HRESULT GetProject(IStringObject** out) override { return HandOut(m_project, out); }
  HRESULT SetAuxProject(IStringObject* text) override { return Keep(m_auxProject, text); }
  HRESULT GetAuxProject(IStringObject** out) override { return HandOut(m_auxProject, out); }
  HRESULT SetLocalRoot(IStringObject* text) override { return Keep(m_localRoot, text); }
  HRESULT GetLocalRoot(IStringObject** out) override { return HandOut(m_localRoot, out); }
  HRESULT ReloadOptions() override;
  HRESULT GetLogging(LONG* on) override { return Give(m_options.logging, on); }
  HRESULT SetLogging(LONG on) override;
  HRESULT GetLogAppend(LONG* append) override { return Give(m_options.logAppend, append); }
  HRESULT SetLogAppend(LONG append) override { return Store(m_options.logAppend, append); }
  // The command dialog reads this once, in its constructor, so a later change does not reach a
  // dialog that is already open.
  HRESULT GetCheckinComments(LONG* comments) override { return Give(m_options.checkinComments, comments); }
  HRESULT GetOffline(LONG* offline) override { return Give(m_options.offline, offline); }
  HRESULT SetDelGenFiles(LONG value) override { return Store(m_options.deleteGeneratedFiles, value); }
  HRESULT GetDelGenFiles(LONG* value) override { return Give(m_options.deleteGeneratedFiles, value); }
  HRESULT GetRefreshRate(LONG* minutes) override { return Give(m_options.refreshRate, minutes); }
  HRESULT SetDiffFiles(LONG value) override { return Store(m_options.diffFiles, value); }
  HRESULT GetDiffFiles(LONG* value) override { return Give(m_options.diffFiles, value); }
  HRESULT GetLogLevel(LONG* level) override { return Give(m_options.logLevel, level); }
  // Takes both values in one call, though they are read back separately. The offline value meant
  // here is m_unattendedOffline, which is apart from the m_options.offline that GetOffline
  // reports.
  HRESULT SetUnattended(LONG unattended, LONG offline) override;
  HRESULT GetUnattended(LONG* unattended) override { return Give(m_unattended, unattended); }
  HRESULT GetUnattendedOffline(LONG* offline) override { return Give(m_unattendedOffline, offline); }
  HRESULT SetDiffStrategy(LONG strategy) override { return Store(m_diffStrategy, strategy); }
  HRESULT GetDiffStrategy(LONG* strategy) override { return Give(m_diffStrategy, strategy); }
  HRESULT GetClobberFiles(LONG* clobber) override { return Give(m_options.clobberFiles, clobber); }
  HRESULT GetMaxArraySize(LONG* size) override { return Give(m_options.maxArraySize, size); }
  HRESULT GetCredentialText(IStringObject** out) override { return HandOut(m_credentialText, out); }
  // Reading does not clear the flag: a caller that has dealt with the change has to store 0 here,
  // or GetConnectionChanged goes on reporting it.
  HRESULT SetConnectionChanged(LONG changed) override { return Store(m_options.connectionChanged, changed); }
  HRESULT GetConnectionChanged(LONG* changed) override { return Give(m_options.connectionChanged, changed); }
  HRESULT SetTextOutLevel(LONG level) override { return Store(m_textOutLevel, level); }
  HRESULT GetTextOutLevel(LONG* level) override { return Give(m_textOutLevel, level); }
  // The only getter that trusts its out pointer.
  HRESULT GetMapRefresh(LONG* minutes) override {
    *minutes = m_mapRefresh;
    // S_OK is the only result, so the command dialog's starting rate of 10 gives way to whatever
    // is held here.
    return S_OK;
  }

 private:
  // Private, so neither a stack object nor a delete from outside compiles; the object has to end
  // through Release.
  ~CQX_SourceControlProperties();
  static HRESULT Give(LONG value, LONG* out);
  // Checks no range and cannot fail: SetDiffFiles(5) keeps 5, and a flag is not reduced to 0 or 1.
  // The reference parameter lets it serve members of m_options and the object's own fields alike.
  static HRESULT Store(LONG& field, LONG value) {
    field = value;
    return S_OK;
  }
  // Takes the field by reference because it replaces the pointer itself; HandOut gets a copy and
  // cannot change the field.
  static HRESULT Keep(IStringObject*& field, IStringObject* text);
  static HRESULT HandOut(IStringObject* field, IStringObject** out);
  LONG ReadProfile(LPCWSTR key, LONG defaultValue) const;

  // The creator owns this first reference and must give it up with Release, even after passing the
  // interface on through QueryInterface.
  std::atomic<LONG> m_references{1};
  IdeContext* m_ideContext = nullptr;  // for the profile reads; null when no IDE object was given
  // The texts are raw pointers, so no holder releases them: a new text field also needs its
  // release in the destructor.
  IStringObject* m_provider = nullptr;
  IStringObject* m_userId = nullptr;
  IStringObject* m_project = nullptr;
  IStringObject* m_auxProject = nullptr;
  IStringObject* m_localRoot = nullptr;
  IStringObject* m_credentialText = nullptr;
  SCC_OptionSettings m_options{};
  LONG m_textOutLevel = 0;
  LONG m_unattended = 0;
  LONG m_unattendedOffline = 0;
  LONG m_diffStrategy = 0;
  // No setter is declared for it, so only code of this class can fill it.
  LONG m_mapRefresh = 0;
};

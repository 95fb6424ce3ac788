// The executable wizard's project entry ("default.srj") from libraries of any origin, as UTF-16 little-endian
// text. What the wizard reads, written back with its own writer, reads again the same; and a text that the
// compile's project checker accepts is read by the wizard with the same fields the checker saw.
#include <windows.h>

#include <string>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "framework/module_instance.h"
#include "fuzz_support.h"
#include "source/form_model.h"

namespace qxlib::exe {

// The wizard's keys are the painter's strings, loaded as the wizard loads them.
std::u16string LoadModuleString(UINT id) {
  LPCWSTR resource = nullptr;
  int length = LoadStringW(ModuleInstance(), id, reinterpret_cast<LPWSTR>(&resource), 0);
  return length > 0 && resource ? std::u16string(resource, static_cast<size_t>(length)) : std::u16string();
}

}  // namespace qxlib::exe

namespace {

using qxlib::exe::ExeProject;

[[noreturn]] void Fail(const char* what) { fuzz::Fail("exeproject", what); }

bool SameValues(const ExeProject& a, const ExeProject& b) {
  if (a.fileName != b.fileName || a.iconPath != b.iconPath || a.title != b.title || a.visualStyle != b.visualStyle ||
      a.items.size() != b.items.size())
    return false;
  for (int i = 0; i < 4; ++i)
    if (a.versions[i] != b.versions[i]) return false;
  for (size_t i = 0; i < a.items.size(); ++i) {
    const auto& x = a.items[i];
    const auto& y = b.items[i];
    if (x.name != y.name || x.kind != y.kind || x.toolbarText != y.toolbarText || x.microhelp != y.microhelp ||
        x.picture != y.picture || x.hide != y.hide)
      return false;
  }
  return true;
}

void CheckAgreement(const ExeProject& wizard, const qxvm::ProjectForm& form) {
  if (wizard.hasExe != form.hasExecutable) Fail("the wizard and the checker disagree on the EXE: line");
  if (form.hasExecutable && (wizard.fileName != form.executable || wizard.iconPath != form.icon ||
                             wizard.title != form.title || wizard.visualStyle != form.visualStyle))
    Fail("the wizard and the checker read the EXE: line differently");
  const std::u16string* versions[] = {&form.productVersionText, &form.productVersion, &form.fileVersionText,
                                      &form.fileVersion};
  for (int i = 0; i < 4; ++i)
    if (wizard.versions[i] != *versions[i]) Fail("the wizard and the checker read a version differently");
  if (wizard.items.size() != form.objects.size()) Fail("the wizard and the checker read different objects");
  for (size_t i = 0; i < form.objects.size(); ++i) {
    const auto& item = wizard.items[i];
    const auto& object = form.objects[i];
    if (item.name != object.name || item.kind != object.kind || item.toolbarText != object.toolbarText ||
        item.microhelp != object.microHelp || item.picture != object.picture || (item.hide != 0) != object.hidden)
      Fail("the wizard and the checker read an object differently");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  if (qxlib::exe::LoadModuleString(4190) != u"EXE:") Fail("the wizard's keys are not loaded");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = fuzz::Utf16Of(data, size);
  ExeProject project = qxlib::exe::ParseExeProject(text);
  ExeProject again = qxlib::exe::ParseExeProject(qxlib::exe::FormatExeProject(project));
  if (!SameValues(project, again)) Fail("the written project reads back differently");
  qxvm::ProjectForm form;
  qxvm::SourceError error;
  if (qxvm::ParseProjectForm(text, &form, &error)) CheckAgreement(project, form);
  return 0;
}

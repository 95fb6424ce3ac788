// member_collectors.cpp - the children of the class browser's categories, asked of the target's virtual
// machine: properties and variables, events and functions, structures and their fields, controls; and the
// class of the browsed object with the failure it reports once.
#include <qxdev190.h>
#include <qxvm190.h>
#include <win/text.h>

#include "entrydialogs/prototypes/prototypes.h"
#include "framework/url/url_parts.h"
#include "objectbrowser/browser_helpers.h"
#include "objectbrowser/class_item_support.h"
#include "objectbrowser/class_items.h"
#include "providers/provider_support.h"

namespace cbr = qxlib::classitems;

namespace {

// Both control collectors pass this to VmEnumMembers, so a control's children are asked for in the
// same way as the controls of the browsed object.
constexpr WORD kControlsQuery = VM_KIND_SYSTEM_CLASS;
// Present with the value "1" on an event or function whose script has a body, and removed
// otherwise.
constexpr LPCWSTR kScriptTypePart = u"ScriptType";

struct ClassKindOfType {
  std::u16string_view type;
  WORD kind;
};
// Matched without regard to case against the URL's type part. A type missing here leaves
// m_classKind as it was.
constexpr ClassKindOfType kClassKindsOfTypes[] = {
    {u"window", VM_KIND_WINDOW},     {u"user object", VM_KIND_USER_OBJECT},
    {u"menu", VM_KIND_MENU},         {u"application", VM_KIND_APPLICATION},
    {u"function", VM_KIND_FUNCTION}, {u"structure", VM_KIND_STRUCTURE},
    {u"proxy", VM_KIND_PROXY},       {u"gridlet", VM_KIND_GRIDLET}};

// The last message the class resolution reported: the same failure is reported once in a row.
std::u16string& ReportedFailure() {
  // One text for the whole process, shared by all category items, so two items failing on the same
  // object report it once between them.
  static std::u16string reported;
  return reported;
}

// "classhnd": the low word, a comma and the high word, in decimal.
std::u16string ClassHandleText(WORD low, WORD high) { return text::Format(u"%d%c%d", low, u',', high); }

// The handle that "classid" and "classhnd" name.
DWORD ClassHandleFromUrl(const qxlib::ItemUrl& url) {
  // The high word comes from "classid", not from the second number of "classhnd". For a control
  // that second number belongs to its parent: classid 45 with classhnd "12,300" gives high word 45
  // and low word 12.
  const WORD high = static_cast<WORD>(cbr::NumberOf(cbr::UrlPart(url, cbr::kClassIdPart)));
  const std::u16string handle = cbr::UrlPart(url, cbr::kClassHandlePart);
  const size_t comma = handle.rfind(u',');
  // Without a comma the low word is 0, and the handle then rests on "classid" alone.
  const WORD low = comma == std::u16string::npos
                       ? 0
                       : static_cast<WORD>(cbr::NumberOf(std::u16string_view(handle).substr(0, comma)));
  return (static_cast<DWORD>(high) << 16) | low;
}

// Of these kinds the functions are listed in two passes, the object's own first and the external
// ones after them.
bool IsObjectKindWithExternals(WORD kind) {
  return kind == VM_KIND_WINDOW || kind == VM_KIND_APPLICATION || kind == VM_KIND_USER_OBJECT || kind == VM_KIND_MENU;
}

// Pass letters of "Properties": properties, then instance, shared and global variables as the kind has them.
int PropertyPasses(std::u16string_view type) {
  // The count selects a prefix of "pivg" in CollectProperties: 3 gives p, i and v, 4 adds g, 2
  // stops after i, and 1 leaves p alone. The order of those letters therefore matters here too.
  for (std::u16string_view kind : {u"window", u"user object", u"menu"})
    if (text::EqualNoCase(type, kind)) return 3;
  if (text::EqualNoCase(type, u"application")) return 4;
  if (text::EqualNoCase(type, u"proxy")) return 2;
  return 1;
}

// The answered block belongs to the caller, which releases it with VmFree. The two scoped passes
// differ in their flags alone: 1, 0 for shared variables and 0, 1 for global ones.
VmVariableRecord* VariablesOfPass(void* vm, DWORD handle, char16_t pass, LONG* count) {
  switch (pass) {
    case u'p':
      return VmGetEntryList(vm, handle, count);
    case u'i':
      return VmGetInstanceVariables(vm, handle, count);
    case u'v':
      return VmGetScopedVariables(vm, handle, 1, 0, count);
    default:
      return VmGetScopedVariables(vm, handle, 0, 1, count);
  }
}

// An empty text is not marked, so a variable whose type has no name is not dropped for that
// reason.
bool MarkedUnlisted(std::u16string_view text) { return !text.empty() && text.front() == u'\x01'; }

bool ListsVariable(void* vm, DWORD handle, char16_t pass, const VmVariableRecord& record, std::u16string_view type) {
  std::u16string_view name = text::View(record.name);
  if (MarkedUnlisted(name) || MarkedUnlisted(type)) return false;
  // A variable named like its type is taken for a sub-object and left out, unless VmGetMemberInfo
  // answers for it. Shared and global variables skip this test.
  if ((pass == u'p' || pass == u'i') && name == type && !VmGetMemberInfo(vm, handle, &record.memberInfo)) return false;
  if (pass == u'p' && (record.marks & VM_MARK_HIDDEN)) return false;
  // Inherited and private.
  return !((record.marks & VM_MARK_INHERITED) && record.access == 1);
}

// The class of the target's application, whose globals the application shows. The IDE keeps it in the
// target's record; it is looked up again, since the machine numbers its classes anew when its libraries change.
DWORD GlobalVariablesClass(IdeContext* context) {
  // Without a target record the answer is the invalid handle, which CollectProperties passes over,
  // keeping the rows of its earlier passes.
  IdeTargetRecord* record = context->targetRecord;
  if (!record) return cbr::kInvalidHandle;
  // With no application name nothing is looked up and the class stored in the record is answered
  // as it stands. Otherwise the new result replaces the stored one, whether or not the lookup
  // succeeded.
  if (record->applicationName[0]) {
    WORD id = VM_NO_CLASS;
    record->applicationClass = VmResolveObject(context->vm, reinterpret_cast<LPCWSTR>(context), record->applicationName,
                                               &id, VM_KIND_APPLICATION);
  }
  return record->applicationClass;
}

// An inherited "__" function stays hidden while a class that declares it is an entry of the library list.
bool HiddenByListedClass(void* vm, DWORD handle, WORD index) {
  // The walk goes from the class towards its ancestors and ends at the first one that does not
  // define the function, so a listed class beyond such a gap does not hide it.
  for (DWORD cls = handle; !cbr::NoClass(cls) && VmIsFunctionDefinedIn(vm, cls, index); cls = VmGetClassParent(vm, cls))
    if (VmIsEntryInList(vm, VmGetClassInfo(vm, cls)) == 1) return true;
  return false;
}

// The parts of a child that names a class: its letter, its name, and the class as "classid" and "classhnd".
void SetChildClass(qxlib::ItemUrl& url, LPCWSTR letter, LPCWSTR name, WORD classId, WORD low, WORD high) {
  url.Replace(qxlib::kUrlBrowse, letter);
  url.Replace(qxlib::kUrlSubitem, name);
  url.Replace(cbr::kClassIdPart, text::Format(u"%d", classId).c_str());
  url.Replace(cbr::kClassHandlePart, ClassHandleText(low, high).c_str());
}

// Frees what VmGetClassMember answered: the block and each argument's array text.
void FreeMemberArguments(void* vm, VmArgumentRecord* arguments, LONG count) {
  for (LONG i = 0; arguments && i < count; ++i) VmFree(vm, arguments[i].arrayText);
  VmFree(vm, arguments);
}

}  // namespace

// The collectors call this first. Success means that the list exists and the context is not null,
// which is why they read context->vm without a further check. A list that could not be made gives
// E_POINTER, a missing target context E_FAIL.
HRESULT CBR_CategoryItem::BeginCollecting(ListObjectPtr& list, IdeContext** context) {
  if (!list) return E_POINTER;
  *context = GetTargetContext();
  return *context ? S_OK : E_FAIL;
}

// Looks the class up by library path, object name and kind. It also sets m_classKind from the
// URL's type, and several collectors read that field right after the call, so the call cannot be
// moved behind those tests or dropped as a mere lookup.
DWORD CBR_CategoryItem::ResolveObjectClass(IdeContext* context) {
  if (!context || !context->vm) return cbr::kInvalidHandle;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid()) return cbr::kInvalidHandle;
  const std::u16string_view type = text::View(url.GetText(qxlib::kUrlType));
  for (const ClassKindOfType& entry : kClassKindsOfTypes)
    if (text::EqualNoCase(type, entry.type)) m_classKind = entry.kind;
  // A Gridlet has no class.
  if (m_classKind == VM_KIND_GRIDLET) return cbr::kInvalidHandle;
  const std::u16string path = cbr::UrlPart(url, qxlib::kUrlPath);
  const std::u16string object = cbr::UrlPart(url, qxlib::kUrlObject);
  WORD id = VmFindClassByName(context->vm, path.c_str(), object.c_str(), m_classKind);
  // A failed lookup is told to the user once in a row: failures A, A, B, A are reported as A, B,
  // A. A success in between does not clear the remembered text.
  if (id == VM_NO_CLASS) {
    std::u16string message =
        cbr::CutText(text::Format(u"Error: Failed to get %s from the file [%s].", object.c_str(), path.c_str()),
                     cbr::kMessageCapacity);
    if (message != ReportedFailure()) {
      DevGetAssemblyPath(context, message.c_str());
      ReportedFailure() = message;
    }
    return cbr::kInvalidHandle;
  }
  return VmGetClassHandle(context->vm, id, object.c_str());
}

// A class named in the URL wins over a lookup by name, as with structures, whose URLs carry their
// own handle. On that path m_classKind is not set anew and keeps its earlier value.
DWORD CBR_CategoryItem::ClassOfItem(IdeContext* context) {
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (url.IsValid() && url.Has(cbr::kClassIdPart)) return ClassHandleFromUrl(url);
  return ResolveObjectClass(context);
}

// Runs one pass per group of variables and gathers all rows in one list. A pass without a class or
// without records is skipped, so the result may be an empty enumerator rather than a failure.
HRESULT CBR_CategoryItem::CollectProperties(IEnumObjects** out) {
  ListObjectPtr list;
  IdeContext* context = nullptr;
  if (HRESULT result = BeginCollecting(list, &context); FAILED(result)) return result;
  void* vm = context->vm;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid()) return E_FAIL;
  const bool fromUrl = url.Has(cbr::kClassIdPart);
  const DWORD urlHandle = fromUrl ? ClassHandleFromUrl(url) : cbr::kInvalidHandle;
  const int passes = PropertyPasses(text::View(url.GetText(qxlib::kUrlType)));
  for (int pass = 0; pass < passes; ++pass) {
    const char16_t letter = u"pivg"[pass];
    // A class named in the URL serves all passes. Otherwise the global pass asks for the
    // application's class, and the others resolve the browsed object.
    DWORD handle = fromUrl ? urlHandle : letter == u'g' ? GlobalVariablesClass(context) : ResolveObjectClass(context);
    // Must follow the resolution above, which sets the kind. A Gridlet has no class, so the next
    // test would pass over it and list nothing. The list begun here is dropped, as the other
    // collector makes its own.
    if (m_classKind == VM_KIND_GRIDLET) return CollectGridletAttributes(out, context);
    if (cbr::NoClass(handle)) continue;
    LONG count = 0;
    VmVariableRecord* records = VariablesOfPass(vm, handle, letter, &count);
    if (!records) continue;
    const char16_t browse[2] = {letter, 0};
    // The pass's letter goes into the child URL, so the rows of one pass share one URL and differ
    // by label.
    url.Replace(qxlib::kUrlBrowse, browse);
    StringObjectPtr childUrl = cbr::FormatUrl(url);
    // If the URL could not be made, the loop is skipped but the records are still released below.
    for (LONG i = 0; childUrl && i < count; ++i) {
      const VmVariableRecord& record = records[i];
      std::u16string_view type = text::View(VmGetClassInfo(vm, record.type));
      if (!ListsVariable(vm, handle, letter, record, type)) continue;
      // The type comes first: an integer array named ii_count reads "integer ii_count[]".
      std::u16string label = text::Format((record.flags & VM_VARIABLE_ARRAY) ? u"%s %s[]" : u"%s %s",
                                          std::u16string(type).c_str(), record.name);
      StringObjectPtr text(label.c_str());
      if (text) cbr::AppendChild<CBR_PropertiesExpansion>(list, m_services.Get(), childUrl.Get(), text.Get());
    }
    VmFree(vm, records);
  }
  return qxlib::HandOutEnumerator(list, out);
}

// The letter 'e' selects events; any other letter lists functions. Unlike the properties, a class
// with no members here gives E_FAIL, not an empty list.
HRESULT CBR_CategoryItem::CollectEventsAndFunctions(IEnumObjects** out) {
  ListObjectPtr list;
  IdeContext* context = nullptr;
  if (HRESULT result = BeginCollecting(list, &context); FAILED(result)) return result;
  void* vm = context->vm;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid()) return E_FAIL;
  const DWORD handle = ClassOfItem(context);
  if (cbr::NoClass(handle)) return E_FAIL;
  const bool events = m_letter == u'e';
  LONG count = 0;
  // The indexes are what the later calls for arguments, script and throws information take, and
  // they end up in the child's "vtableid".
  WORD* indexes = events ? VmGetEventIndexes(vm, handle, 1, &count) : VmGetFunctionIndexes(vm, handle, 1, 1, &count);
  if (!indexes || count <= 0) {
    VmFree(vm, indexes);
    return E_FAIL;
  }
  // A function object shows its own function: the last of the list.
  const LONG first = !events && m_classKind == VM_KIND_FUNCTION ? count - 1 : 0;
  // Events are not divided by origin and need one pass.
  const int passes = !events && IsObjectKindWithExternals(m_classKind) ? 2 : 1;
  // One block serves all the prototypes and is released after the loops. If it cannot be had, the
  // loops do not run and the list stays empty.
  auto* buffer = static_cast<LPWSTR>(ShrHeapAlloc(context->pool, kPrototypeCapacity * sizeof(WCHAR), 0));
  for (int pass = 0; buffer && pass < passes; ++pass) {
    const bool externals = pass == 1;
    // From here on the children carry 'x'. The URL is not set back, which holds because the
    // external pass is the last one.
    if (externals) url.Replace(qxlib::kUrlBrowse, u"x");
    for (LONG i = first; i < count; ++i) {
      const WORD index = indexes[i];
      LONG argCount = 0, access = 0, external = 0, inherited = 0;
      LPCWSTR name = nullptr, returnType = nullptr;
      VmArgumentRecord* arguments =
          VmGetClassMember(vm, handle, index, &argCount, &name, &returnType, &access, &external, nullptr, nullptr,
                           nullptr, &inherited, nullptr, nullptr);
      if (!arguments) continue;
      const std::u16string_view memberName = text::View(name);
      // Functions: the pass's own kind, and no private one of an ancestor.
      bool listed = events || ((external != 0) == externals && !(inherited && access == 1));
      // Applies to the letter 'f' alone. The length test lets a function named just "__" through
      // without the walk over the ancestors.
      if (listed && !events && m_letter == u'f' && memberName.size() > 2 && memberName.starts_with(u"__"))
        listed = !HiddenByListedClass(vm, handle, index);
      if (!listed) {
        FreeMemberArguments(vm, arguments, argCount);
        continue;
      }
      // The URL is shared by all members, so the mark of the one before has to be taken off first,
      // or a member without a script would inherit it.
      url.Remove(kScriptTypePart);
      if (VmHasMemberScript(vm, handle, index) && HasScriptBody(handle, index)) url.Set(kScriptTypePart, u"1");
      // Emptied so that the previous member's prototype cannot show through if the formatter
      // writes nothing.
      buffer[0] = 0;
      // The formatter lets go of the argument texts; the block stays ours.
      PL_UtilFormatFunction(context, buffer, name, argCount, arguments, returnType);
      VmFree(vm, arguments);
      std::u16string prototype = buffer;
      // A function without a result gets an explicit ending: "of_reset ( )" becomes "of_reset ( )
      // returns (none)". This comes before the throws text, so the order is result, then
      // exceptions.
      if (!events && prototype.find(u" returns ") == std::u16string::npos) prototype += u" returns (none)";
      LONG throwsCount = 0;
      WCHAR throwsText[kThrowsTextCapacity] = {};
      PL_UtilGetThrowsInfo(context, handle, index, &throwsCount, throwsText);
      if (throwsCount > 0) prototype += u" throws " + std::u16string(throwsText);
      // The cut comes last because the endings added above can carry the text past the capacity
      // that the buffer itself kept to.
      prototype = cbr::CutText(prototype, kPrototypeCapacity);
      // These two events get no row. The test needs the finished prototype, and by now the
      // argument block is released, so going on to the next member leaks nothing.
      if (events && (text::EqualNoCase(prototype, u"create ( )") || text::EqualNoCase(prototype, u"destroy ( )")))
        continue;
      url.Replace(u"vtableid", text::Format(u"%d", index).c_str());
      StringObjectPtr childUrl = cbr::FormatUrl(url);
      StringObjectPtr label(prototype.c_str());
      if (childUrl && label)
        cbr::AppendChild<CBR_PropertiesExpansion>(list, m_services.Get(), childUrl.Get(), label.Get());
    }
  }
  ShrHeapFree(context->pool, buffer);
  VmFree(vm, indexes);
  return qxlib::HandOutEnumerator(list, out);
}

// Tells a script with statements from one that has just its opening and closing lines.
bool CBR_CategoryItem::HasScriptBody(DWORD handle, WORD index) {
  IdeContext* context = GetTargetContext();
  // A missing context gives a null script too, so the return below also guards the use of
  // context->pool further down.
  LPCWSTR script = context ? VmGetMemberScript(context->vm, handle, index) : nullptr;
  if (!script) return false;
  LPWSTR body = ExtractScriptBody(script);
  // Has to be read before the body goes back to the pool.
  const bool hasBody = body && body[0];
  ShrHeapFree(context->pool, body);
  return hasBody;
}

// Answers a copy from the context's pool that the caller frees. Null means no context or no
// memory; a script without content gives an empty string instead. For "event
// clicked;beep(1)\r\nend event\r\n" the last blank is at 26, the text is cut at 21, the first ';'
// is at 13, and "beep(1)" remains.
LPWSTR CBR_CategoryItem::ExtractScriptBody(LPCWSTR text) {
  IdeContext* context = GetTargetContext();
  if (!context) return nullptr;
  std::u16string_view script = text::View(text);
  // A variables block with nothing between its two lines counts as empty, with either kind of line
  // break.
  if (script.empty() || text::EqualNoCase(script, u"type variables\r\nend variables\r\n") ||
      text::EqualNoCase(script, u"type variables\nend variables\n"))
    return ShrHeapStrDup(context->pool, u"", 0);
  // The closing line goes with the line break before it: it begins five characters before its last blank.
  std::u16string_view copy = script;
  // The five characters are the line break of two and the word "end". The lower bound keeps the
  // unsigned subtraction from wrapping on a short text.
  if (size_t blank = copy.rfind(u' '); blank != std::u16string_view::npos && blank >= 5)
    copy = copy.substr(0, blank - 5);
  // The first line goes too.
  size_t start = copy.find_first_of(u";\n");
  std::u16string body(start == std::u16string_view::npos ? std::u16string_view() : copy.substr(start + 1));
  return ShrHeapStrDup(context->pool, body.c_str(), 0);
}

// Starts from the browsed object, not from a class in the URL. An object without structures gives
// E_FAIL.
HRESULT CBR_CategoryItem::CollectStructures(IEnumObjects** out) {
  ListObjectPtr list;
  IdeContext* context = nullptr;
  if (HRESULT result = BeginCollecting(list, &context); FAILED(result)) return result;
  const DWORD handle = ResolveObjectClass(context);
  if (cbr::NoClass(handle)) return E_FAIL;
  LONG count = 0;
  VmClassPair* structures = VmFindClass(context->vm, handle, VM_KIND_STRUCTURE, &count);
  if (!structures || count <= 0) {
    VmFree(context->vm, structures);
    return E_FAIL;
  }
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  for (LONG i = 0; url.IsValid() && i < count; ++i) {
    const DWORD structure = structures[i].handle;
    // A structure has a class handle of its own, so its high word serves both as "classid" and as
    // the second number of "classhnd". Handle 0x002D000C gives classid "45" and classhnd "12,45",
    // from which ClassHandleFromUrl builds the same handle again.
    SetChildClass(url, u"d", structures[i].name, cbr::HighWordOf(structure), cbr::LowWordOf(structure),
                  cbr::HighWordOf(structure));
    if (StringObjectPtr childUrl = cbr::FormatUrl(url))
      cbr::AppendChild<CBR_ControlItem>(list, m_services.Get(), childUrl.Get());
  }
  VmFree(context->vm, structures);
  return qxlib::HandOutEnumerator(list, out);
}

// Works on the class that CollectStructures put into the URL, or on the browsed object when the
// URL names none.
HRESULT CBR_CategoryItem::CollectStructureFields(IEnumObjects** out) {
  ListObjectPtr list;
  IdeContext* context = nullptr;
  if (HRESULT result = BeginCollecting(list, &context); FAILED(result)) return result;
  if (!qxlib::ItemUrl::Parse(m_url.Get()).IsValid()) return E_FAIL;
  const DWORD handle = ClassOfItem(context);
  if (cbr::NoClass(handle)) return E_FAIL;
  LONG count = 0;
  VmVariableRecord* records = VmGetEntryList(context->vm, handle, &count);
  if (!records) return E_FAIL;
  for (LONG i = 0; i < count; ++i) {
    std::u16string_view type = text::View(VmGetClassInfo(context->vm, records[i].type));
    // The name comes first here, as in "id (long)", the reverse of the variables' labels. The rows
    // share the category's own URL.
    StringObjectPtr label(text::Format(u"%s (%s)", records[i].name, std::u16string(type).c_str()).c_str());
    if (label) cbr::AppendChild<CBR_PropertiesExpansion>(list, m_services.Get(), m_url.Get(), label.Get());
  }
  VmFree(context->vm, records);
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CBR_CategoryItem::CollectControls(IEnumObjects** out) {
  ListObjectPtr list;
  IdeContext* context = nullptr;
  if (HRESULT result = BeginCollecting(list, &context); FAILED(result)) return result;
  void* vm = context->vm;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  const std::u16string object = cbr::UrlPart(url, qxlib::kUrlObject);
  DWORD handle = ResolveObjectClass(context);
  // Tested before the missing class, because a Gridlet never has one and would otherwise go into
  // the search by name.
  if (m_classKind == VM_KIND_GRIDLET) return CollectGridletObjects(out, context);
  if (cbr::NoClass(handle)) {
    // Not in its library: any class of that name.
    WORD id = VmFindClassByName(vm, nullptr, object.c_str(), m_classKind);
    if (id == VM_NO_CLASS) return E_FAIL;
    handle = VmGetClassHandle(vm, id, object.c_str());
  }
  WORD* ids = nullptr;
  LONG count = 0;
  // Names and ids are two parallel blocks, read by the same index, and both have to be released.
  LPCWSTR* names = VmEnumMembers(vm, handle, kControlsQuery, 2, &ids, &count);
  if (cbr::NoClass(handle)) {
    VmFree(vm, names);
    VmFree(vm, ids);
    return E_FAIL;
  }
  for (LONG i = 0; url.IsValid() && names && ids && i < count; ++i) {
    if (!PL_IsOrdinaryArgument(m_classKind, names[i])) continue;
    // The control's own id becomes "classid", while "classhnd" holds both words of the parent's
    // handle. CollectControlChildren relies on this split.
    SetChildClass(url, u"b", names[i], ids[i], cbr::LowWordOf(handle), cbr::HighWordOf(handle));
    if (StringObjectPtr childUrl = cbr::FormatUrl(url))
      cbr::AppendChild<CBR_ControlItem>(list, m_services.Get(), childUrl.Get());
  }
  VmFree(vm, names);
  VmFree(vm, ids);
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CBR_CategoryItem::CollectControlChildren(IEnumObjects** out) {
  ListObjectPtr list;
  IdeContext* context = nullptr;
  if (HRESULT result = BeginCollecting(list, &context); FAILED(result)) return result;
  void* vm = context->vm;
  // Added before anything can end the method early, so a control without a usable class still
  // offers its categories. The Gridlet branch is the exception: it drops this list and answers
  // another.
  cbr::AppendChild<CBR_CategoryExpansion>(list, m_services.Get(), m_url.Get());
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  const std::u16string control = cbr::UrlPart(url, qxlib::kUrlSubitem);
  const WORD classId = static_cast<WORD>(cbr::NumberOf(cbr::UrlPart(url, cbr::kClassIdPart)));
  const std::u16string parentText = cbr::UrlPart(url, cbr::kClassHandlePart);
  const size_t comma = parentText.rfind(u',');
  // Without a comma both words stay 0, which is not by itself taken as a missing parent; that is
  // decided by the comparison below.
  WORD low = 0, parentHigh = 0;
  if (comma != std::u16string::npos) {
    low = static_cast<WORD>(cbr::NumberOf(std::u16string_view(parentText).substr(0, comma)));
    parentHigh = static_cast<WORD>(cbr::NumberOf(std::u16string_view(parentText).substr(comma + 1)));
  }
  // With no parent class in the URL, the control's class is looked up by name in any library, and
  // its low word alone is taken. The high word still comes from "classid".
  if (parentHigh == cbr::kNoClassWord) {
    WORD id = VmFindClassByName(vm, nullptr, control.c_str(), m_classKind);
    if (id == VM_NO_CLASS) return qxlib::HandOutEnumerator(list, out);
    low = cbr::LowWordOf(VmGetClassHandle(vm, id, control.c_str()));
  }
  if (m_classKind == VM_KIND_GRIDLET) return CollectGridletObjects(out, context);
  if (classId == cbr::kNoClassWord) return qxlib::HandOutEnumerator(list, out);
  // The control's id and the low word it shares with its parent make its handle: classid 45 with
  // low word 12 gives 0x002D000C.
  const DWORD handle = (static_cast<DWORD>(classId) << 16) | low;
  WORD* ids = nullptr;
  LONG count = 0;
  LPCWSTR* names = VmEnumMembers(vm, handle, kControlsQuery, 2, &ids, &count);
  for (LONG i = 0; url.IsValid() && names && ids && i < count; ++i) {
    if (!PL_IsOrdinaryArgument(classId, names[i])) continue;
    // This control is now the parent, so its id becomes the second number: a child with id 46 gets
    // classid "46" and classhnd "12,45". The next level down can then be opened by the same steps.
    SetChildClass(url, u"b", names[i], ids[i], low, classId);
    if (StringObjectPtr childUrl = cbr::FormatUrl(url))
      cbr::AppendChild<CBR_ControlSubItem>(list, m_services.Get(), childUrl.Get());
  }
  VmFree(vm, names);
  VmFree(vm, ids);
  return qxlib::HandOutEnumerator(list, out);
}

// compiled_entry.cpp - writing and reading compiled entries, and compiling a source entry into one.
#include "source/compiled_entry.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include "source/source_digest.h"
#include "source/source_lexer.h"

namespace qxvm {

namespace {

constexpr char kCompiledTag[8] = {'Q', 'X', 'V', 'M', 'C', 'M', 'P', '\0'};

DWORD CompiledChecksum(const char* data, size_t bytes) { return Crc32c(data, bytes); }

// The sum that entries of version 3 end with, and the digest of their source (FNV-1a, 32 bits): still read.
constexpr DWORD kFnvFormatVersion = 3;
DWORD Fnv1a(const char* data, size_t bytes) {
  uint32_t value = 2166136261u;
  for (size_t i = 0; i < bytes; ++i) value = (value ^ static_cast<unsigned char>(data[i])) * 16777619u;
  return value;
}

// The fields of a compiled entry put out through Derived's Raw: written by the writer, counted by the sizer.
template <typename Derived>
class FieldEncoder {
 public:
  void Field(const std::u16string& text) {
    Field(static_cast<DWORD>(text.size()));
    Put(text.data(), text.size() * 2);
  }
  void Field(DWORD value) { Put(&value, 4); }
  void Field(int value) { Put(&value, 4); }
  void Field(bool value) {
    char byte = value ? 1 : 0;
    Put(&byte, 1);
  }
  template <typename Enum, std::enable_if_t<std::is_enum_v<Enum>, int> = 0>
  void Field(Enum value) {
    Field(static_cast<int>(value));
  }
  template <typename T>
  void Field(const std::vector<T>& items) {
    Field(static_cast<DWORD>(items.size()));
    for (const auto& item : items) {
      if constexpr (std::is_same_v<T, std::u16string>) {
        Field(item);
      } else {
        TransferCompiled(static_cast<Derived&>(*this), item);
      }
    }
  }

 private:
  void Put(const void* data, size_t bytes) { static_cast<Derived*>(this)->Raw(data, bytes); }
};

// Writes fields over a buffer's bytes, from its start: the room a buffer kept from an entry written before takes
// the next without allocating or clearing memory; it grows when a field does not fit. Finish cuts it to what was
// written.
class CompiledWriter : public FieldEncoder<CompiledWriter> {
 public:
  explicit CompiledWriter(std::string* out) : m_out(*out), m_at(out->data()), m_end(out->data() + out->size()) {}
  void Raw(const void* data, size_t bytes) {
    if (static_cast<size_t>(m_end - m_at) < bytes) Grow(bytes);
    std::memcpy(m_at, data, bytes);
    m_at += bytes;
  }
  size_t Written() const { return static_cast<size_t>(m_at - m_out.data()); }
  void Finish() { m_out.resize(Written()); }

 private:
  void Grow(size_t bytes) {
    size_t written = Written();
    m_out.resize(std::max(m_out.size() * 2, written + bytes + 256));
    m_at = m_out.data() + written;
    m_end = m_out.data() + m_out.size();
  }

  std::string& m_out;
  char* m_at;
  char* m_end;
};

// Counts what a writer would write, so that the output is sized once instead of growing field by field.
class CompiledSizer : public FieldEncoder<CompiledSizer> {
 public:
  size_t Size() const { return m_size; }
  void Raw(const void*, size_t bytes) { m_size += bytes; }

 private:
  size_t m_size = 0;
};

class CompiledReader {
 public:
  CompiledReader(const char* data, size_t bytes) : m_at(data), m_end(data + bytes) {}
  bool Ok() const { return m_ok; }
  bool AtEnd() const { return m_at == m_end; }
  void Raw(void* data, size_t bytes) {
    if (!m_ok || static_cast<size_t>(m_end - m_at) < bytes) {
      m_ok = false;
      return;
    }
    std::memcpy(data, m_at, bytes);
    m_at += bytes;
  }
  void Field(std::u16string& text) {
    DWORD length = 0;
    Field(length);
    if (!m_ok || length > static_cast<size_t>(m_end - m_at) / 2) {
      m_ok = false;
      return;
    }
    text.resize(length);
    Raw(text.data(), length * 2);
  }
  void Field(DWORD& value) { Raw(&value, 4); }
  void Field(int& value) { Raw(&value, 4); }
  void Field(bool& value) {
    char byte = 0;
    Raw(&byte, 1);
    if (byte != 0 && byte != 1) m_ok = false;
    value = byte == 1;
  }
  template <typename Enum, std::enable_if_t<std::is_enum_v<Enum>, int> = 0>
  void Field(Enum& value) {
    int raw = 0;
    Field(raw);
    if (raw < 0 || raw > 2) m_ok = false;
    value = static_cast<Enum>(raw);
  }
  template <typename T>
  void Field(std::vector<T>& items) {
    DWORD count = 0;
    Field(count);
    // Every item takes at least a byte, so a count beyond the rest is damage, not a reason to allocate.
    if (!m_ok || count > static_cast<size_t>(m_end - m_at)) {
      m_ok = false;
      return;
    }
    items.resize(count);
    for (auto& item : items) {
      if constexpr (std::is_same_v<T, std::u16string>) {
        Field(item);
      } else {
        TransferCompiled(*this, item);
      }
      if (!m_ok) return;
    }
  }

 private:
  const char* m_at;
  const char* m_end;
  bool m_ok = true;
};

}  // namespace

// One list of fields for both directions, so writer and reader cannot drift apart.
template <typename Archive, typename Argument>
void TransferCompiled(Archive& a, Argument& x) requires std::is_same_v<std::remove_const_t<Argument>, SourceArgument> {
  a.Field(x.type); a.Field(x.name); a.Field(x.byRef); a.Field(x.readOnly); a.Field(x.array); a.Field(x.variadic);
}
template <typename Archive, typename Script>
void TransferCompiled(Archive& a, Script& x) requires std::is_same_v<std::remove_const_t<Script>, SourceScript> {
  a.Field(x.kind); a.Field(x.prototype); a.Field(x.access); a.Field(x.returnType); a.Field(x.owner);
  a.Field(x.name); a.Field(x.arguments); a.Field(x.throws); a.Field(x.externalLibrary); a.Field(x.line);
  a.Field(x.endLine);
}
template <typename Archive, typename Property>
void TransferCompiled(Archive& a, Property& x) requires std::is_same_v<std::remove_const_t<Property>, SourceProperty> {
  a.Field(x.type); a.Field(x.name); a.Field(x.value); a.Field(x.array); a.Field(x.line);
}
template <typename Archive, typename Event>
void TransferCompiled(Archive& a, Event& x) requires std::is_same_v<std::remove_const_t<Event>, SourceEvent> {
  a.Field(x.name); a.Field(x.arguments); a.Field(x.line);
}
template <typename Archive, typename Type>
void TransferCompiled(Archive& a, Type& x) requires std::is_same_v<std::remove_const_t<Type>, SourceType> {
  a.Field(x.name); a.Field(x.ancestor); a.Field(x.parent); a.Field(x.global); a.Field(x.forwardOnly);
  a.Field(x.properties); a.Field(x.events); a.Field(x.line);
}
template <typename Archive, typename Variable>
void TransferCompiled(Archive& a, Variable& x) requires std::is_same_v<std::remove_const_t<Variable>, SourceVariable> {
  a.Field(x.scope); a.Field(x.access); a.Field(x.type); a.Field(x.name); a.Field(x.value); a.Field(x.array);
  a.Field(x.line);
}
template <typename Archive, typename Model>
void TransferCompiled(Archive& a, Model& x) requires std::is_same_v<std::remove_const_t<Model>, SourceModel> {
  a.Field(x.types); a.Field(x.variables); a.Field(x.prototypes); a.Field(x.scripts); a.Field(x.lineCount);
}
template <typename Archive, typename Attribute>
void TransferCompiled(Archive& a, Attribute& x) requires std::is_same_v<std::remove_const_t<Attribute>, FormAttribute> {
  a.Field(x.name); a.Field(x.value); a.Field(x.line);
}
template <typename Archive, typename Object>
void TransferCompiled(Archive& a, Object& x) requires std::is_same_v<std::remove_const_t<Object>, GridletObject> {
  a.Field(x.type); a.Field(x.name); a.Field(x.attributes); a.Field(x.line);
}
template <typename Archive, typename Form>
void TransferCompiled(Archive& a, Form& x) requires std::is_same_v<std::remove_const_t<Form>, GridletForm> {
  a.Field(x.attributes); a.Field(x.objects); a.Field(x.lineCount);
}

namespace {

// The common frame of every compiled entry around the body that the kind gives, written over *out. An empty
// buffer is sized first; one that holds an entry written before is written over, and grows if it must.
template <typename Body>
void EncodeCompiledFrame(char16_t kind, LONG sourceTime, DWORD sourceDigest, const Body& body, std::string* out) {
  if (out->empty()) {
    CompiledSizer sizer;
    TransferCompiled(sizer, body);
    out->resize(sizeof(kCompiledTag) + 4 + 2 + 4 + 4 + sizer.Size() + 4);
  }
  CompiledWriter writer(out);
  writer.Raw(kCompiledTag, sizeof(kCompiledTag));
  writer.Field(kCompiledFormatVersion);
  writer.Raw(&kind, 2);
  writer.Raw(&sourceTime, 4);
  writer.Field(sourceDigest);
  TransferCompiled(writer, body);
  // The checksum takes the whole in one pass: a field at a time, its setup would cost more than its bytes.
  DWORD sum = CompiledChecksum(out->data(), writer.Written());
  writer.Field(sum);
  writer.Finish();
}

}  // namespace

DWORD SourceDigest(std::string_view sourceBytes) { return CompiledChecksum(sourceBytes.data(), sourceBytes.size()); }

std::string EncodeCompiledEntry(char16_t kind, LONG sourceTime, DWORD sourceDigest, const SourceModel& model) {
  std::string out;
  EncodeCompiledFrame(kind, sourceTime, sourceDigest, model, &out);
  return out;
}

std::string EncodeCompiledGridlet(LONG sourceTime, DWORD sourceDigest, const GridletForm& form) {
  std::string out;
  EncodeCompiledFrame(u'd', sourceTime, sourceDigest, form, &out);
  return out;
}

bool DecodeCompiledEntry(const void* data, size_t bytes, CompiledEntry* entry) {
  *entry = {};
  const char* begin = static_cast<const char*>(data);
  if (!data || bytes < sizeof(kCompiledTag) + 4 + 2 + 4 + 4 + 4) return false;
  if (std::memcmp(begin, kCompiledTag, sizeof(kCompiledTag)) != 0) return false;
  CompiledReader reader(begin + sizeof(kCompiledTag), bytes - sizeof(kCompiledTag));
  reader.Field(entry->version);
  // A later format is reported by its version; its layout is unknown here. Version 3 differs in its sums only.
  if (entry->version != kCompiledFormatVersion && entry->version != kFnvFormatVersion) return false;
  DWORD sum = 0;
  std::memcpy(&sum, begin + bytes - 4, 4);
  auto checksum = entry->version == kFnvFormatVersion ? Fnv1a : CompiledChecksum;
  if (sum != checksum(begin, bytes - 4)) return false;
  CompiledReader body(begin + sizeof(kCompiledTag) + 4, bytes - sizeof(kCompiledTag) - 8);
  body.Raw(&entry->kind, 2);
  body.Raw(&entry->sourceTime, 4);
  body.Field(entry->sourceDigest);
  if (entry->kind == u'd') {
    TransferCompiled(body, entry->gridlet);
  } else {
    TransferCompiled(body, entry->model);
  }
  if (body.Ok() && body.AtEnd()) return true;
  DWORD version = entry->version;
  *entry = {};
  entry->version = version;
  return false;
}

std::u16string CompiledEntryName(std::u16string_view sourceName) {
  struct KindSuffix {
    char16_t letter;
    std::u16string_view suffix;
  };
  static constexpr KindSuffix kSuffixes[] = {{u'a', u"apl"}, {u'd', u"gto"}, {u'f', u"fun"}, {u'j', u"jjj"},
                                             {u'm', u"men"}, {u'p', u"pip"}, {u'q', u"qry"}, {u's', u"str"},
                                             {u'u', u"udo"}, {u'w', u"win"}, {u'x', u"xxy"}};
  size_t dot = sourceName.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0 || sourceName.size() != dot + 4) return {};
  std::u16string_view extension = sourceName.substr(dot + 1);
  if (!SourceWordIs(extension.substr(0, 2), u"sr")) return {};
  char16_t letter = extension[2];
  if (letter >= u'A' && letter <= u'Z') letter = static_cast<char16_t>(letter - u'A' + u'a');
  for (const auto& kind : kSuffixes) {
    if (kind.letter == letter) return std::u16string(sourceName.substr(0, dot + 1)) + std::u16string(kind.suffix);
  }
  return {};
}

bool ReadLibraryEntry(HLIBRARY library, LPCWSTR name, std::string* bytes, ShrEntryInfo* info) {
  bytes->clear();
  if (ShrEntryOpen(library, name, SHR_ENTRY_READ, nullptr) != 0) return false;
  // The open entry answers from its own read.
  ShrEntryInfo own{};
  ShrEntryInfo& found = info ? *info : own;
  if (ShrEntryGetInfo(library, name, &found) != 0) {
    ShrEntryClose(library);
    return false;
  }
  // Read straight into the bytes, then on to the end, in case the entry holds more than it said.
  bytes->resize(found.size);
  size_t have = 0;
  int read = 0;
  while (have < bytes->size() &&
         (read = ShrEntryRead(library, bytes->data() + have, static_cast<DWORD>(bytes->size() - have))) > 0)
    have += static_cast<size_t>(read);
  bytes->resize(have);
  if (read >= 0) {
    char buffer[4096];
    while ((read = ShrEntryRead(library, buffer, sizeof(buffer))) > 0) bytes->append(buffer, static_cast<size_t>(read));
  }
  ShrEntryClose(library);
  return read == 0;
}

namespace {

// What one compile after another reuses: the room of the source read and of the compiled entry written.
struct CompileBuffers {
  std::u16string units;  // the source's bytes, as UTF-16 units where the lexer reads them
  size_t bytes = 0;      // how many of their bytes the source has
  std::string compiled;
  SourceModel model;  // a parse reuses the room of the one before
  std::string_view Bytes() const { return {reinterpret_cast<const char*>(units.data()), bytes}; }
};

// The whole of an entry, read straight into the buffers' units; their room is kept, so that a read of a source no
// longer than the last one neither allocates nor clears memory first. False when it is missing or a read fails.
bool ReadEntryUnits(HLIBRARY library, LPCWSTR name, CompileBuffers* buffers, ShrEntryInfo* info) {
  buffers->bytes = 0;
  if (ShrEntryOpen(library, name, SHR_ENTRY_READ, nullptr) != 0) return false;
  // The open entry answers from its own read.
  if (ShrEntryGetInfo(library, name, info) != 0) {
    ShrEntryClose(library);
    return false;
  }
  std::u16string& units = buffers->units;
  auto room = [&](size_t bytes) {
    if (units.size() * 2 < bytes) units.resize((bytes + 1) / 2);
    return reinterpret_cast<char*>(units.data());
  };
  size_t have = 0;
  size_t size = info->size;
  char* at = room(size);
  int read = 0;
  while (have < size && (read = ShrEntryRead(library, at + have, static_cast<DWORD>(size - have))) > 0)
    have += static_cast<size_t>(read);
  // On to the end, in case the entry holds more than it said.
  if (read >= 0) {
    char buffer[4096];
    while ((read = ShrEntryRead(library, buffer, sizeof(buffer))) > 0) {
      std::memcpy(room(have + static_cast<size_t>(read)) + have, buffer, static_cast<size_t>(read));
      have += static_cast<size_t>(read);
    }
  }
  ShrEntryClose(library);
  buffers->bytes = have;
  return read == 0;
}

// The kind letter of a source entry's name, in lower case.
char16_t SourceKindOf(std::u16string_view sourceName) {
  char16_t kind = sourceName.empty() ? 0 : sourceName.back();
  return kind >= u'A' && kind <= u'Z' ? static_cast<char16_t>(kind - u'A' + u'a') : kind;
}

bool IsOrvalangKind(char16_t kind) {
  return kind && std::u16string_view(u"afmsuwx").find(kind) != std::u16string_view::npos;
}

// Answers, before an Orvalang source is parsed, its model parsed without options from the same bytes (true), and
// the bytes' digest too when it is known.
using EarlyModel = std::function<bool(SourceModel* model, std::optional<uint32_t>* digest)>;

// The compiled entry of a source of the kind: its declarations, a Gridlet's form, or the checked text.
bool CompileSourceBytes(char16_t kind, CompileBuffers& buffers, LONG sourceTime, const SourceParseOptions& options,
                        SourceError* error, const std::function<void(const SourceModel&)>& parsed,
                        const EarlyModel& readAhead) {
  std::string* compiled = &buffers.compiled;
  const std::string_view bytes = buffers.Bytes();
  if (IsOrvalangKind(kind)) {
    SourceModel& model = buffers.model;
    uint32_t digest = 0;
    bool ok = false;
    std::optional<uint32_t> known;
    if (readAhead && readAhead(&model, &known)) {
      ok = CheckParsedSource(&model, options, error);
      if (ok) digest = known ? *known : SourceDigest(bytes);
    } else {
      ok = ParseSourceUnits(buffers.units.data(), bytes.size(), options, &model, error, &digest);
    }
    if (!ok) return false;
    EncodeCompiledFrame(kind, sourceTime, digest, model, compiled);
    if (parsed) parsed(model);
    return true;
  }
  std::u16string text;
  if (!FormTextFromBytes(bytes.data(), bytes.size(), &text, error)) return false;
  if (kind == u'd') {
    GridletForm form;
    if (!ParseGridletForm(text, &form, error)) return false;
    EncodeCompiledFrame(u'd', sourceTime, SourceDigest(bytes), form, compiled);
    return true;
  }
  QueryForm query;
  PipelineForm pipeline;
  ProjectForm project;
  bool checked = kind == u'q'   ? ParseQueryForm(text, &query, error)
                 : kind == u'p' ? ParsePipelineForm(text, &pipeline, error)
                                : ParseProjectForm(text, &project, error);
  if (checked) compiled->assign(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  return checked;
}

// The first half of a compile: the source entry's bytes and information into the buffers. False with the report
// filled (and last error set) when it is no source entry's name or cannot be read.
bool ReadSourceEntry(HLIBRARY library, std::u16string_view sourceName, SourceError& report, CompileBuffers& buffers,
                     ShrEntryInfo* info) {
  std::u16string source(sourceName);
  if (CompiledEntryName(sourceName).empty()) {
    report.message = u"not a source entry: " + source;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *info = {};
  if (!library || !ReadEntryUnits(library, source.c_str(), &buffers, info)) {
    report.message = u"cannot read the source entry " + source;
    return false;
  }
  return true;
}

// The second half: the compiled entry made from the source the buffers hold, and written; the report is filled on
// failure. early, when given, may answer the source's model parsed without options (see CompileSourceBytes).
int CompileReadEntry(HLIBRARY library, std::u16string_view sourceName, const ShrEntryInfo& info,
                     const SourceParseOptions& options, SourceError& report, CompileBuffers& buffers,
                     const ParsedSource& parsed, const EarlyModel& early, const KeepCompiled& keep = {}) {
  std::u16string source(sourceName);
  std::u16string compiledName = CompiledEntryName(sourceName);
  auto told = [&](const SourceModel& model) {
    if (parsed) parsed(source, model);
  };
  if (!CompileSourceBytes(SourceKindOf(sourceName), buffers, info.modifiedTime, options, &report, told, early))
    return -1;
  const std::string& compiled = buffers.compiled;
  if (keep && keep(compiledName, compiled)) return 0;
  // The compiled entry replaces the old one only when all of it is written.
  if (ShrEntryOpen(library, compiledName.c_str(), SHR_ENTRY_WRITE, info.comment) != 0) {
    report.message = u"cannot write the compiled entry " + compiledName;
    return -1;
  }
  bool written = ShrEntryWrite(library, compiled.data(), static_cast<DWORD>(compiled.size())) ==
                 static_cast<int>(compiled.size());
  if (ShrEntryClose(library) != 0 || !written) {
    report.message = u"cannot write the compiled entry " + compiledName;
    return -1;
  }
  return 0;
}

// Reads, compiles and writes one source entry; the report is filled on failure.
int CompileOneEntry(HLIBRARY library, std::u16string_view sourceName, const SourceParseOptions& options,
                    SourceError& report, CompileBuffers& buffers, const ParsedSource& parsed = {},
                    const ReadAheadSource& readAhead = {}, const KeepCompiled& keep = {}) {
  ShrEntryInfo info{};
  if (!ReadSourceEntry(library, sourceName, report, buffers, &info)) return -1;
  EarlyModel early;
  if (readAhead)
    early = [&](SourceModel* model, std::optional<uint32_t>*) { return readAhead(sourceName, buffers.Bytes(), model); };
  return CompileReadEntry(library, sourceName, info, options, report, buffers, parsed, early, keep);
}

// Orvalang sources parsed on a helper thread ahead of their turn, without options: such a parse needs nothing of
// the session or the library, and gives the model (and digest) that the caller's thread then checks with its
// options, as for a source read ahead. Reading, checks, messages and writing stay on the caller's thread, in the
// sources' order. Each slot holds one source from its read to its compile.
class ParseAhead {
 public:
  struct Slot {
    CompileBuffers buffers;  // the source's bytes; the model the helper parsed
    uint32_t digest = 0;     // of the bytes, once parsed
    ShrEntryInfo info{};
    bool read = false;
    SourceError report;  // why the read failed
    int state = kIdle;   // under the lock
  };

  explicit ParseAhead(size_t slots) : m_slots(slots), m_thread([this] { Work(); }) {}
  ~ParseAhead() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_work.notify_all();
    m_thread.join();
  }
  ParseAhead(const ParseAhead&) = delete;
  ParseAhead& operator=(const ParseAhead&) = delete;

  size_t Size() const { return m_slots.size(); }
  // The slot of the index-th source; the helper does not touch it once Take has answered.
  Slot& At(size_t index) { return m_slots[index % m_slots.size()]; }
  // A helper that waits is woken for a few sources at once, or for the one the caller waits on: waking it costs
  // the caller about as much as the parse of a small source.
  void Parse(Slot& slot) {
    std::lock_guard lock(m_mutex);
    slot.state = kQueued;
    m_queue.push_back(&slot);
    if (m_helperWaits && m_queue.size() >= kWakeFor) m_work.notify_one();
  }
  // Waits until the helper is done with the slot: true when it parsed its source without error, the model in its
  // buffers and the digest beside them.
  bool Take(Slot& slot) {
    std::unique_lock lock(m_mutex);
    if (slot.state == kQueued && m_helperWaits) m_work.notify_one();
    m_callerWaits = true;
    m_done.wait(lock, [&] { return slot.state != kQueued && slot.state != kParsing; });
    m_callerWaits = false;
    bool parsed = slot.state == kParsed;
    slot.state = kIdle;
    return parsed;
  }

 private:
  static constexpr int kIdle = 0, kQueued = 1, kParsing = 2, kParsed = 3, kRefused = 4;
  static constexpr size_t kWakeFor = 4;

  void Work() {
    std::unique_lock lock(m_mutex);
    while (true) {
      m_helperWaits = true;
      m_work.wait(lock, [&] { return m_stop || !m_queue.empty(); });
      m_helperWaits = false;
      if (m_stop) return;
      Slot* slot = m_queue.front();
      m_queue.pop_front();
      slot->state = kParsing;
      lock.unlock();
      bool parsed = false;
      // A source refused here is parsed again on the caller's thread, for its message.
      try {
        SourceError ignored;
        parsed = ParseSourceUnits(slot->buffers.units.data(), slot->buffers.bytes, {}, &slot->buffers.model,
                                  &ignored, &slot->digest);
      } catch (...) {
      }
      lock.lock();
      slot->state = parsed ? kParsed : kRefused;
      if (m_callerWaits) m_done.notify_one();
    }
  }

  std::vector<Slot> m_slots;
  std::mutex m_mutex;
  std::condition_variable m_work, m_done;
  std::deque<Slot*> m_queue;
  bool m_helperWaits = false, m_callerWaits = false;
  bool m_stop = false;
  std::thread m_thread;  // last: it starts once the rest is made
};

// CompileSourceEntries with a helper parsing ahead; the same entries written, the same failures in the same order.
int CompileParsingAhead(HLIBRARY library, const std::vector<std::u16string>& sourceNames,
                        const SourceParseOptions& options,
                        std::vector<std::pair<std::u16string, SourceError>>* failures, const ParsedSource& parsed) {
  ParseAhead ahead(8);
  int compiled = 0;
  size_t nextRead = 0;
  for (size_t i = 0; i < sourceNames.size(); ++i) {
    for (; nextRead < sourceNames.size() && nextRead < i + ahead.Size(); ++nextRead) {
      ParseAhead::Slot& slot = ahead.At(nextRead);
      ahead.Take(slot);
      slot.report = {};
      slot.read = ReadSourceEntry(library, sourceNames[nextRead], slot.report, slot.buffers, &slot.info);
      if (slot.read && IsOrvalangKind(SourceKindOf(sourceNames[nextRead]))) ahead.Parse(slot);
    }
    const std::u16string& name = sourceNames[i];
    ParseAhead::Slot& slot = ahead.At(i);
    SourceError report = std::move(slot.report);
    int result = -1;
    if (slot.read) {
      // The model is already in the slot's buffers, where the compile reads it.
      auto early = [&](SourceModel*, std::optional<uint32_t>* digest) {
        bool ready = ahead.Take(slot);
        if (ready) *digest = slot.digest;
        return ready;
      };
      result = CompileReadEntry(library, name, slot.info, options, report, slot.buffers, parsed, early);
    }
    ahead.Take(slot);
    if (result == 0)
      ++compiled;
    else if (failures)
      failures->emplace_back(name, std::move(report));
  }
  return compiled;
}

}  // namespace

// One thread besides the caller's is enough: the caller's reads, checks and writes take longer than the parses,
// and a second only contends with the first.
bool CompilesParsingAhead(size_t sourceCount) {
  if (sourceCount < 8) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
}

int CompileSourceEntry(HLIBRARY library, std::u16string_view sourceName, const SourceParseOptions& options,
                       SourceError* error, const KeepCompiled& keep) {
  SourceError failure;
  SourceError& report = error ? *error : failure;
  report = {};
  CompileBuffers buffers;
  return CompileOneEntry(library, sourceName, options, report, buffers, {}, {}, keep);
}

int CompileSourceEntries(HLIBRARY library, const std::vector<std::u16string>& sourceNames,
                         const SourceParseOptions& options,
                         std::vector<std::pair<std::u16string, SourceError>>* failures,
                         const ParsedSource& parsed, const ReadAheadSource& readAhead) {
  if (failures) failures->clear();
  // One transaction for all: a commit per entry would wait on the disk once per entry.
  if (ShrLibraryBeginBatch(library) != 0) return -1;
  int compiled = 0;
  if (CompilesParsingAhead(sourceNames.size())) {
    compiled = CompileParsingAhead(library, sourceNames, options, failures, parsed);
  } else {
    CompileBuffers buffers;
    for (const auto& name : sourceNames) {
      SourceError report;
      if (CompileOneEntry(library, name, options, report, buffers, parsed, readAhead) == 0)
        ++compiled;
      else if (failures)
        failures->emplace_back(name, std::move(report));
    }
  }
  if (ShrLibraryEndBatch(library, TRUE) != 0) return -1;
  return compiled;
}

}  // namespace qxvm

// library_object_item.h - the base of the library-entry items: the entry's listing line and the details
// read from it, its source-control state, its children, its parent and its context menu.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <qxsys190/context.h>

#include "framework/holders/list_object_ptr.h"
#include "framework/items/object_item.h"
#include "providers/library_provider.h"

namespace qxlib {

// The listing lines of a node's entries, kept by the items it made: an item's lines are read only when its
// details are first asked for, which most listed entries never are.
class ListingLines {
 public:
  virtual ~ListingLines() = default;
  // The entry's line, and the line its details go on with (its exported source's; empty when none): views
  // into the listing, valid while it lives.
  virtual std::pair<std::u16string_view, std::u16string_view> LinesAt(size_t index) const = 0;
  // A string object of the text: the one made before for an entry's field in the same place (0 to 2) with
  // the same text, else a new one. The entries of one listing mostly share their size and a few dates (those
  // of the batches they were written in), though not with the entry next to them in name order.
  StringObjectPtr SharedText(size_t place, std::u16string_view text) const;
  // Whether the entries of the type keep their details on one line, as ask answers; asked once for the type
  // object the listing's items share.
  template <typename Ask>
  bool SingleLineKind(const IStringObject* type, Ask ask) const {
    if (!type || type != m_kindType) {
      m_singleLine = ask();
      m_kindType = type;
    }
    return m_singleLine;
  }

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
  };
  using MadeTexts = std::unordered_map<std::u16string, StringObjectPtr, TextHash, std::equal_to<>>;
  mutable MadeTexts m_made[3];
  // The text each place gave last, compared before any hashing: the entries mostly share their size.
  mutable const MadeTexts::value_type* m_last[3] = {nullptr, nullptr, nullptr};
  // Those given lately, each in a slot picked by its last characters, looked at before the table.
  static constexpr size_t kRecentSlots = 64;
  mutable const MadeTexts::value_type* m_recent[3][kRecentSlots] = {};
  mutable const IStringObject* m_kindType = nullptr;
  mutable bool m_singleLine = false;
};

// The keys of the URLs a kind node makes for its entries, around the entry name (see UrlKeyPieces): made once
// for the node's listing.
struct UrlKeyTemplate {
  std::u16string identityBefore;
  std::u16string identityAfter;
  std::optional<std::u16string> path;
};

// What a kind node makes for each entry it lists: the entry's URL with service "qxl" and the kind's type,
// the kind's type text, the entry name, and the library's "^Parents" node (shared by all); with lines, the
// entry's details are the line at lineIndex.
struct PreparedEntry {
  IStringObject* url;
  IStringObject* type;
  IStringObject* label;
  std::shared_ptr<const PreparedParents> parents;
  std::shared_ptr<const ListingLines> lines = nullptr;
  size_t lineIndex = 0;
  // The node found no painter service, without which an entry has no source-control state to read.
  bool noPainter = false;
  // The keys of the entries' URLs; keyed: the entry's URL is the one they were made for, with its label as
  // the name.
  std::shared_ptr<const UrlKeyTemplate> urlKeys = nullptr;
  bool keyed = false;
};

// What a project entry's menu offers by the kind of target the project builds: Publish (greyed while the
// target's project says it cannot publish), Run and Debug.
struct ProjectCommands {
  bool publishable = false;
  LONG published = 0;
  bool run = false;
  bool debug = false;
};
ProjectCommands ReadProjectCommands(IQX_ServiceContainer* services, IStringObject* url, LPCWSTR library,
                                    LPCWSTR label);
// The IDE's "LPPREVIEWNOTWORK" setting, read once per process.
int PreviewSwitch(IdeContext* context);

}  // namespace qxlib

class CUB_LibraryObjectItem : public CUB_ObjectItem {
 public:
  // The list line may be null; the kind's constructor then calls InitializeEntry.
  CUB_LibraryObjectItem(IQX_ServiceContainer* services, IStringObject* url, IStringObject* listLine);

  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;
  HRESULT CreateParentItem(IUB_ProviderItem** out) override;
  // "Comment", "Size", "Modification Date", "CompilationDate", "Paste", "Version", then the base's (its
  // label, type, attributes and URL looked up here first).
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;
  // The keys its node made for its URL, while the item keeps that URL.
  bool GetUrlKeyPieces(UrlKeyPieces& pieces) const override;

 protected:
  ~CUB_LibraryObjectItem() override;

  // The URL's service ("qxl") and type (the kind's word), the type field and the label (the entry name).
  void InitializeEntry(UINT typeWord);
  // The same from what the kind node made once for all its entries: the URL already rewritten, the label,
  // and the parent's URL.
  void InitializePreparedEntry(const qxlib::PreparedEntry& prepared);
  // Comment, size and the two dates from the list line; E_FAIL for an empty line, or for a compiled kind
  // whose line lacks its source part. With lines, equal texts share the objects made for the node's entries.
  // sourceAt: where the source's line begins in a line joined from the entry's and the source's (0: not known);
  // the source's details are looked for only from there.
  HRESULT SplitEntryName(std::u16string_view line, const qxlib::ListingLines* lines, size_t sourceAt = 0);
  // The details are read from the list line when one of them is first asked for.
  void DeferDetails() { m_detailsPending = true; }
  // The version text and the state image from the source-control client or engine.
  void UpdateSourceControlState();
  // The same, told beforehand that there is no painter service: nothing to read.
  void UpdateSourceControlState(bool noPainter) {
    if (!noPainter) UpdateSourceControlState();
  }

  // Size, modification date and version are the base's fields.
  StringObjectPtr m_listLine;
  StringObjectPtr m_comment;
  StringObjectPtr m_compilationDate;

 private:
  // The parent node made ready by the kind node, valid while the item's URL is still the one it was made for:
  // one for all the node's entries.
  std::shared_ptr<const PreparedParents> m_parents;
  StringObjectPtr m_parentsFor;
  // The keys of the URL the node made (m_parentsFor), around the label.
  std::shared_ptr<const qxlib::UrlKeyTemplate> m_urlKeys;
  // The node's lines, until this item's own line is taken from them and its comment, if any, made.
  std::shared_ptr<const qxlib::ListingLines> m_lines;
  size_t m_lineIndex = 0;
  bool m_detailsPending = false;
  // The comment read from the lines, in them: made into its string object when first asked for, as a list
  // shows the other details of every row but not the comment.
  bool m_commentPending = false;
  std::u16string_view m_pendingComment;

  void ReadDetails();
  // The same details from the entry's line and its source's, each read in its own line, without joining them;
  // false when the entry's line alone does not give what the joined lines would.
  bool SplitEntryLines(std::u16string_view entry, std::u16string_view source, const qxlib::ListingLines& lines);
  // With lines, the comment is kept in them until asked for; else it is made at once.
  void SetComment(std::u16string_view comment, const qxlib::ListingLines* lines);
  void MakePendingComment();

  bool IsSingleLineKind() const;
  void AppendCategoryNode(ListObjectPtr& list);
  HRESULT BuildCommands(ListObjectPtr& list);
};

namespace qxlib {

// The details of one listing line ("<marker><name>.<suffix> (<mark>) (<size>) <date> <time> <comment>"),
// each field read by its place and every scan bounded by the line.
struct ListingLineFields {
  std::u16string size;
  std::u16string date;  // date and time, one blank between
  std::u16string comment;
  bool valid = false;
};
ListingLineFields ParseListingLine(std::u16string_view line);

}  // namespace qxlib

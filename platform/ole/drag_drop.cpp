// drag_drop.cpp - DoDragDrop without a mouse: automation is told about the drag and its script drops it or
// lets it go; storage media are released here too.
#include <string>
#include <vector>

#include "automation.h"
#include "ole/drag_state.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/text.h"

namespace platform::ole {
namespace {

thread_local std::vector<DragRun*> t_drags;

std::u16string FormatName(CLIPFORMAT format) {
  switch (format) {
    case CF_TEXT: return u"CF_TEXT";
    case CF_UNICODETEXT: return u"CF_UNICODETEXT";
    case CF_HDROP: return u"CF_HDROP";
    case CF_BITMAP: return u"CF_BITMAP";
    case CF_DIB: return u"CF_DIB";
    default: break;
  }
  WCHAR name[256] = {};
  if (GetClipboardFormatNameW(format, name, 256) > 0) return name;
  return text::Format(u"format %u", static_cast<unsigned>(format));
}

// What the drag carries, for the script and for a report of an unexpected drag.
std::u16string Describe(IDataObject* data, DWORD allowed) {
  std::u16string out = text::Format(u"effects 0x%X\n", allowed);
  IEnumFORMATETC* formats = nullptr;
  if (FAILED(data->EnumFormatEtc(DATADIR_GET, &formats)) || !formats) return out;
  FORMATETC format;
  ULONG fetched = 0;
  while (formats->Next(1, &format, &fetched) == S_OK && fetched == 1) out += FormatName(format.cfFormat) + u"\n";
  formats->Release();
  return out;
}

}  // namespace

DragRun* CurrentDragRun() { return t_drags.empty() ? nullptr : t_drags.back(); }

}  // namespace platform::ole

using platform::ole::DragRun;

WINBASEAPI HRESULT WINAPI DoDragDrop(LPDATAOBJECT data, LPDROPSOURCE source, DWORD allowedEffects, LPDWORD effect) {
  if (!data || !source || !effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  // The button is still down as the drag starts; the source may give it up at once.
  if (source->QueryContinueDrag(FALSE, MK_LBUTTON) == DRAGDROP_S_CANCEL) return DRAGDROP_S_CANCEL;
  DragRun run{data, source, allowedEffects};
  platform::ole::t_drags.push_back(&run);
  automation::Modal modal;
  modal.kind = automation::ModalKind::Drag;
  modal.caption = u"Drag";
  modal.text = platform::ole::Describe(data, allowedEffects);
  modal.cancel = [&run] { run.dropped = false; };
  automation::AnnounceModal(modal);
  platform::ole::t_drags.pop_back();
  DWORD chosen = run.effect & allowedEffects;
  if (!run.dropped || chosen == DROPEFFECT_NONE) {
    source->QueryContinueDrag(TRUE, 0);  // as Escape: the source learns the drag is over
    return DRAGDROP_S_CANCEL;
  }
  source->GiveFeedback(chosen);
  if (source->QueryContinueDrag(FALSE, 0) == DRAGDROP_S_CANCEL) return DRAGDROP_S_CANCEL;
  *effect = chosen;
  return DRAGDROP_S_DROP;
}

WINBASEAPI void WINAPI ReleaseStgMedium(LPSTGMEDIUM medium) {
  if (!medium) return;
  IUnknown* owner = medium->pUnkForRelease;
  if (owner) {
    owner->Release();  // the data belongs to whoever handed it out
  } else {
    switch (medium->tymed) {
      case TYMED_HGLOBAL: GlobalFree(medium->hGlobal); break;
      case TYMED_ISTREAM:
      case TYMED_ISTORAGE:
        if (medium->pstm) medium->pstm->Release();
        break;
      case TYMED_FILE:
        if (medium->lpszFileName) {
          DeleteFileW(medium->lpszFileName);
          CoTaskMemFree(medium->lpszFileName);
        }
        break;
      case TYMED_GDI: DeleteObject(medium->hBitmap); break;
      default: break;
    }
  }
  medium->tymed = TYMED_NULL;
  medium->hGlobal = nullptr;
  medium->pUnkForRelease = nullptr;
}

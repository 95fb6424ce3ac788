// task_memory.cpp - task memory (CoTaskMemAlloc and the shell's allocator) over malloc.
#include <malloc.h>

#include <cstdlib>

#include "win/ole.h"

namespace {

// The one process-wide allocator object; it lives for ever, so its count is not kept.
class TaskAllocator final : public IMalloc {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMalloc)) {
      *out = static_cast<IMalloc*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  void* Alloc(SIZE_T size) override { return CoTaskMemAlloc(size); }
  void* Realloc(void* block, SIZE_T size) override { return CoTaskMemRealloc(block, size); }
  void Free(void* block) override { CoTaskMemFree(block); }
  SIZE_T GetSize(void* block) override { return block ? malloc_usable_size(block) : static_cast<SIZE_T>(-1); }
  int DidAlloc(void* block) override { return block ? -1 : 0; }  // -1: cannot tell, as Windows allows
  void HeapMinimize() override {}
};

}  // namespace

WINBASEAPI LPVOID WINAPI CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }

WINBASEAPI LPVOID WINAPI CoTaskMemRealloc(LPVOID block, SIZE_T size) {
  if (block && size == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, size ? size : 1);
}

WINBASEAPI void WINAPI CoTaskMemFree(LPVOID block) { std::free(block); }

WINBASEAPI HRESULT WINAPI CoGetMalloc(DWORD context, LPMALLOC* malloc) {
  if (!malloc) return E_INVALIDARG;
  if (context != 1) {  // MEMCTX_TASK is the only kind there is
    *malloc = nullptr;
    return E_INVALIDARG;
  }
  static TaskAllocator allocator;
  *malloc = &allocator;
  return S_OK;
}

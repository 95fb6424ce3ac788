// hglobal_stream.cpp - IStream over a movable global block; clones share the block and its size, each with
// a position of its own.
#include <cstring>
#include <memory>
#include <mutex>

#include "win/ole.h"

namespace {

// Presents a global memory block as an IStream that reads, writes and grows it. The block's
// handle, its logical size and the mutex live in a shared record, so a write through one clone is
// seen by the others, while each stream keeps its own position. Reads and writes lock the global
// block just for the copy, which leaves it free to move when a later write must grow it. The
// record goes with the last stream that holds it and then frees the block if that was asked for.
struct SharedBlock {
  std::mutex mutex;
  HGLOBAL block = nullptr;
  ULONGLONG size = 0;
  bool deleteOnRelease = false;
  ~SharedBlock() {
    if (deleteOnRelease) GlobalFree(block);
  }
};

class HGlobalStream final
    : public platform::ComObject<HGlobalStream, IStream, IID_ISequentialStream, IID_IStream> {
 public:
  HGlobalStream(std::shared_ptr<SharedBlock> shared, ULONGLONG position)
      : m_shared(std::move(shared)), m_position(position) {}

  HGLOBAL Block() const { return m_shared->block; }

  HRESULT Read(void* buffer, ULONG size, ULONG* read) override {
    if (!buffer && size) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(m_shared->mutex);
    ULONG count = 0;
    // A position at or past the end reads 0 bytes and still returns S_OK; the test also keeps the
    // unsigned subtraction below from wrapping. With size 10 and position 8, a request for 5 gets
    // 2.
    if (m_position < m_shared->size)
      count = static_cast<ULONG>(std::min<ULONGLONG>(size, m_shared->size - m_position));
    if (count) {
      auto* data = static_cast<BYTE*>(GlobalLock(m_shared->block));
      if (!data) return E_OUTOFMEMORY;
      std::memcpy(buffer, data + m_position, count);
      GlobalUnlock(m_shared->block);
    }
    m_position += count;
    if (read) *read = count;
    return S_OK;
  }

  HRESULT Write(const void* buffer, ULONG size, ULONG* written) override {
    if (written) *written = 0;
    if (!buffer && size) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(m_shared->mutex);
    ULONGLONG end = m_position + size;
    if (end > m_shared->size) {
      // Growth must come before GlobalLock, because GlobalReAlloc refuses to enlarge a locked
      // movable block and may change the address.
      if (HRESULT hr = Resize(end); FAILED(hr)) return hr;
    }
    if (size) {
      auto* data = static_cast<BYTE*>(GlobalLock(m_shared->block));
      if (!data) return STG_E_MEDIUMFULL;
      std::memcpy(data + m_position, buffer, size);
      GlobalUnlock(m_shared->block);
    }
    // The position moves only after the copy has succeeded, so a failed write can be repeated from
    // the same place.
    m_position = end;
    if (written) *written = size;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    std::lock_guard lock(m_shared->mutex);
    LONGLONG base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(m_position); break;
      case STREAM_SEEK_END: base = static_cast<LONGLONG>(m_shared->size); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    LONGLONG target = base + move.QuadPart;
    // Only positions before the start are refused. Seeking past the end is allowed and does not
    // change the size; a later write there grows the stream.
    if (target < 0) return STG_E_INVALIDFUNCTION;
    m_position = static_cast<ULONGLONG>(target);
    if (newPosition) newPosition->QuadPart = m_position;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    std::lock_guard lock(m_shared->mutex);
    return Resize(size.QuadPart);
  }

  HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
    if (!target) return STG_E_INVALIDPOINTER;
    ULONGLONG total = 0, totalWritten = 0, left = size.QuadPart;
    BYTE chunk[4096];
    // The mutex is not held across the loop: Read takes and drops it for each chunk. It is not
    // recursive, so a target that is a clone of this stream could not take it in Write otherwise.
    while (left > 0) {
      ULONG got = 0, put = 0;
      if (HRESULT hr = Read(chunk, static_cast<ULONG>(std::min<ULONGLONG>(left, sizeof(chunk))), &got); FAILED(hr))
        return hr;
      // The source ran out before the requested size, which is no error; the totals tell the
      // caller how much was copied.
      if (got == 0) break;
      total += got;
      left -= got;
      if (HRESULT hr = target->Write(chunk, got, &put); FAILED(hr)) return hr;
      totalWritten += put;
    }
    if (read) read->QuadPart = total;
    if (written) written->QuadPart = totalWritten;
    return S_OK;
  }

  // Writes go straight to the block, so there is nothing to commit or roll back.
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(m_shared->mutex);
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = m_shared->size;
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }

  HRESULT Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    // The clone starts at the current position, then moves independently.
    std::lock_guard lock(m_shared->mutex);
    *out = new HGlobalStream(m_shared, m_position);
    return S_OK;
  }

 private:
  // Grows or shrinks the block to hold size bytes; the stream's size follows.
  HRESULT Resize(ULONGLONG size) {
    // Callers hold the shared mutex already; taking it here would deadlock.
    if (size > 0x7FFFFFFF) return STG_E_MEDIUMFULL;
    // The block itself is never cut down. If it has 100 bytes and the size is set to 40, it keeps
    // 100, and growing back to 80 needs no reallocation.
    if (size > GlobalSize(m_shared->block)) {
      HGLOBAL grown = GlobalReAlloc(m_shared->block, static_cast<SIZE_T>(size), GMEM_MOVEABLE);
      if (!grown) return E_OUTOFMEMORY;
      // A fixed block may come back under a new handle, so it is stored in the shared record,
      // where the clones find it too.
      m_shared->block = grown;
    }
    m_shared->size = size;
    return S_OK;
  }

  std::shared_ptr<SharedBlock> m_shared;
  ULONGLONG m_position;
};

}  // namespace

WINBASEAPI HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, LPSTREAM* stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  auto shared = std::make_shared<SharedBlock>();
  if (memory) {
    if (GlobalFlags(memory) & GMEM_INVALID_HANDLE) return E_INVALIDARG;
    shared->block = memory;
    shared->size = GlobalSize(memory);
  } else {
    // An empty movable block has no memory yet; the first write that needs space obtains it
    // through Resize.
    shared->block = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, 0);
    if (!shared->block) return E_OUTOFMEMORY;
  }
  // Set only after the checks above, so a failed call does not free the caller's block when the
  // shared record is destroyed.
  shared->deleteOnRelease = deleteOnRelease != FALSE;
  *stream = new HGlobalStream(std::move(shared), 0);
  return S_OK;
}

WINBASEAPI HRESULT WINAPI GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* memory) {
  if (!stream || !memory) return E_INVALIDARG;
  // Another implementation of IStream has no block to give, so the cast yields null and the call
  // is refused.
  auto* ours = dynamic_cast<HGlobalStream*>(stream);
  if (!ours) return E_INVALIDARG;
  *memory = ours->Block();
  return S_OK;
}

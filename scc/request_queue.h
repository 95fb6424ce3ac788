// request_queue.h - the client's queue of status requests: files the operations could not answer from the
// status cache, collected until the views stop asking, then refreshed through the provider in batches.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <atomic>
#include <mutex>

class CQX_SourceControl;

class RequestQueue {
 public:
  explicit RequestQueue(CQX_SourceControl* owner);
  RequestQueue(const RequestQueue&) = delete;
  RequestQueue& operator=(const RequestQueue&) = delete;

  // Queues a status request for the file (its export name and library when it is a library entry's) under
  // the client's queue lock; the file is keyed in lower case, the caller's text left as it is. 0 when added,
  // 1 when the file was queued before, negative when it could not be.
  LONG Add(LPCWSTR fileName, LPCWSTR second, LPCWSTR first);
  // Requests waiting for the next drain; read without the queue lock.
  ULONG Count() const { return m_count.load(); }

  CQX_SourceControl* Owner() const { return m_owner; }

  // The client holds one reference; each post of the queue to the user-interface thread one more.
  void AddRef() { ++m_references; }
  void Release();

  // How long the queue thread waits before it looks again whether the queue still grows; tests shorten it.
  static DWORD WaitStep();
  static void SetWaitStep(DWORD milliseconds);

 private:
  friend class CQX_SourceControl;
  ~RequestQueue();

  static unsigned WINAPI QueueWorker(void* argument);
  // One wait of the thread: a step, or less when the client stops.
  void WaitOneStep();
  // Starts the queue thread unless one runs; false when it could not be started.
  bool StartThread();
  // The queue's list and key table (under the client's queue lock): given away, the queue left empty.
  void TakeRequests(ShrList** requests, ShrTable** keys);
  static void FreeRequests(ShrPool* pool, ShrList* requests, ShrTable* keys);

  CQX_SourceControl* m_owner;       // the client; a post of the queue holds a reference to it
  std::mutex m_drainLock;           // held for a whole drain: one drain at a time
  ShrList* m_requests = nullptr;    // SccFileRecords from the IDE pool, made on first add
  ShrTable* m_keys = nullptr;       // the lower-case file names queued
  HANDLE m_thread = nullptr;        // the queue thread; waited for and closed by the client
  unsigned m_threadId = 0;          // so that the thread never waits for itself
  HANDLE m_wake = nullptr;          // set when the client stops, so the thread need not wait out its step
  LONG m_lastCount = 0;             // the queue thread's last look
  std::atomic<ULONG> m_count{0};
  std::atomic<LONG> m_references{1};
};

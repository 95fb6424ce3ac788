// picture_ex.h - a picture in a small child window, animated when it is a GIF with several frames: the
// frames are decoded once, a drawing thread composes them into an off-screen canvas with the GIF's timing
// and disposal, and the window copies the canvas.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <vector>

struct IPicture;

class CPictureEx {
 public:
  struct FrameInfo {
    IPicture* picture;  // owned
    LONG width;
    LONG height;
    LONG left;
    LONG top;
    LONG delay;     // hundredths of a second, -1 without graphic control extension
    LONG disposal;  // 0 to 7
  };

  CPictureEx();
  virtual ~CPictureEx();
  CPictureEx(const CPictureEx&) = delete;
  CPictureEx& operator=(const CPictureEx&) = delete;

  // 1 when something can be shown, 0 on failure; unloads first.
  BOOL Load(HGLOBAL block, DWORD size);
  BOOL LoadFromResource(HMODULE module, HRSRC resource);
  BOOL LoadFromFile(LPCWSTR path);
  // A hidden "STATIC" child centred in the parent's client area, painting the canvas; 0 without a parent.
  BOOL Create(HWND parent, HINSTANCE instance);
  // Starts the animation, or renders the single picture once.
  BOOL Draw();
  // Ends the drawing thread; harmless when none runs.
  void Stop();
  void Unload();
  void SetBkColor(COLORREF colour);
  void Detach();
  void Show(BOOL show);
  void SetPaintRect(const RECT* rect);
  void GetPaintRect(RECT* rect) const;

  BOOL IsGIF() const { return m_isGif; }
  BOOL IsAnimatedGIF() const { return m_isGif && m_frames.size() > 1; }
  BOOL IsPlaying() const;
  COLORREF GetBkColor() const { return m_background; }
  SIZE GetSize() const { return {m_canvasWidth, m_canvasHeight}; }
  HWND GetWindow() const { return m_window; }
  // The frames of an animated GIF, as loaded.
  const std::vector<FrameInfo>& Frames() const { return m_frames; }
  // The canvas, for copying it elsewhere under the same lock the drawing thread takes.
  HDC CanvasDC() const { return m_canvasDC; }
  std::mutex& CanvasLock() { return m_canvasLock; }

 private:
  static unsigned ThreadProc(void* self);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void ThreadLoop();
  BOOL PrepareCanvas(LONG width, LONG height);
  int SkipFrame();
  HGLOBAL ExtractNextFrame(DWORD* size, FrameInfo* frame);
  int BlockLength(UINT position) const;
  int ChainLength(UINT position) const;
  int SkipExtensionsToGraphic();
  void FillCanvas(const RECT& area);
  void DisposeFrame(const FrameInfo& frame);
  void ReleaseSavedArea();
  void DecodeWhole(HGLOBAL block, DWORD size);
  BOOL RenderFrame(const FrameInfo& frame);
  void OnPaint(HWND window);

  RECT m_paintRect;
  LONG m_canvasWidth;
  LONG m_canvasHeight;
  COLORREF m_background;
  UINT m_currentFrame;
  UINT m_dataSize;
  UINT m_position;
  UINT m_globalTableSize;
  BOOL m_isGif;
  // Written by one thread, read by the other.
  std::atomic<LONG> m_running;
  std::atomic<LONG> m_exit;
  BOOL m_ready;
  HDC m_canvasDC;
  HDC m_savedDC;
  HBITMAP m_savedBitmap;
  HBITMAP m_savedPrevious;
  HBITMAP m_canvasBitmap;
  HBITMAP m_canvasPrevious;
  HANDLE m_thread;
  HANDLE m_stopEvent;
  IPicture* m_picture;
  const BYTE* m_dataStart;
  const BYTE* m_lockedData;
  const BYTE* m_screen;
  std::vector<FrameInfo> m_frames;
  std::atomic<HWND> m_window;
  WNDPROC m_previousProc;
  // One lock around the thread's drawing and the window's copy of the canvas.
  mutable std::mutex m_canvasLock;
};

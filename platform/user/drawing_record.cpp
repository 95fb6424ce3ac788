// drawing_record.cpp - the lines recorded for what was drawn on each window.
#include "win/drawing_record.h"

#include <deque>
#include <map>
#include <mutex>

#include "gdi/gdi_table.h"
#include "win/error.h"
#include "win/window.h"

namespace platform {
namespace {

constexpr size_t kLinesPerWindow = 256;
// Windows are never handed out twice, but the record of a destroyed one is dropped only once this many
// windows have drawn since.
constexpr size_t kRecordedWindows = 1024;

struct DrawingRecord {
  std::mutex mutex;
  std::map<HWND, std::deque<std::u16string>> lines;
  std::deque<HWND> order;  // first drawn on first
};

DrawingRecord& Record() {
  static DrawingRecord record;
  return record;
}

}  // namespace

bool RecordDrawing(HDC dc, std::u16string_view line) {
  if (!gdi::CheckDc(dc)) return false;
  HWND window = WindowFromDC(dc);
  if (!window) return true;
  DrawingRecord& record = Record();
  std::lock_guard lock(record.mutex);
  auto [found, added] = record.lines.try_emplace(window);
  if (added) {
    record.order.push_back(window);
    if (record.order.size() > kRecordedWindows) {
      record.lines.erase(record.order.front());
      record.order.pop_front();
    }
  }
  found->second.emplace_back(line);
  if (found->second.size() > kLinesPerWindow) found->second.pop_front();
  return true;
}

std::vector<std::u16string> DrawingsOn(HWND window) {
  DrawingRecord& record = Record();
  std::lock_guard lock(record.mutex);
  auto found = record.lines.find(window);
  if (found == record.lines.end()) return {};
  return {found->second.begin(), found->second.end()};
}

void ForgetDrawings(HWND window) {
  DrawingRecord& record = Record();
  std::lock_guard lock(record.mutex);
  if (record.lines.erase(window) == 0) return;
  std::erase(record.order, window);
}

}  // namespace platform

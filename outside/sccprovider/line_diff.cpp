// line_diff.cpp - longest common subsequence of lines; beyond a size where the table grows too large, the
// common head and tail are kept and the middle is shown as replaced.
#include "line_diff.h"

#include <algorithm>
#include <vector>

namespace sccprovider {

namespace {

// Compares two texts by lines and writes a marked report. Both are split at '\n' with one trailing
// '\r' dropped, so line endings alone make no difference. Matching runs on keys, which lose their
// blanks on request, while the report prints the original lines. The common head and tail are cut
// off first, so the table covers only the middle.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string WithoutSpace(const std::string& line) {
  std::string out;
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') out += c;
  return out;
}

constexpr size_t kMaxTable = 4'000'000;

}  // namespace

LineDiff CompareLines(const std::string& archived, const std::string& local, bool ignoreSpace) {
  std::vector<std::string> a = SplitLines(archived), b = SplitLines(local);
  // Keys keep the indexes of the lines they come from, so a match found in ka and kb selects the
  // text in a and b.
  std::vector<std::string> ka = a, kb = b;
  if (ignoreSpace) {
    for (auto& line : ka) line = WithoutSpace(line);
    for (auto& line : kb) line = WithoutSpace(line);
  }
  LineDiff result;
  size_t head = 0;
  while (head < ka.size() && head < kb.size() && ka[head] == kb[head]) ++head;
  size_t tail = 0;
  // The bounds stop the tail from reusing head lines: for "x x" against "x" as lines, head is 1,
  // tail stays 0 and one removal remains.
  while (tail < ka.size() - head && tail < kb.size() - head && ka[ka.size() - 1 - tail] == kb[kb.size() - 1 - tail])
    ++tail;
  size_t n = ka.size() - head - tail, m = kb.size() - head - tail;
  result.differs = n || m;
  for (size_t i = 0; i < head; ++i) result.report += "  " + b[i] + "\n";
  // 1999 by 1999 middle lines need 2000 * 2000 cells, exactly the limit; one more line goes to the
  // plain listing.
  if (n && m && (n + 1) * (m + 1) <= kMaxTable) {
    std::vector<std::vector<unsigned>> lcs(n + 1, std::vector<unsigned>(m + 1, 0));
    // Filled from the end, so lcs[i][j] covers what follows i and j and the walk below can run
    // forwards.
    for (size_t i = n; i-- > 0;)
      for (size_t j = m; j-- > 0;)
        lcs[i][j] = ka[head + i] == kb[head + j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && ka[head + i] == kb[head + j]) {
        result.report += "  " + b[head + j] + "\n";
        ++i, ++j;
      } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
        // Ties take the local line first, so a single changed line reads "+ new", then "- old".
        result.report += "+ " + b[head + j++] + "\n";
      } else {
        result.report += "- " + a[head + i++] + "\n";
      }
    }
  } else {
    for (size_t i = 0; i < n; ++i) result.report += "- " + a[head + i] + "\n";
    for (size_t j = 0; j < m; ++j) result.report += "+ " + b[head + j] + "\n";
  }
  for (size_t i = kb.size() - tail; i < kb.size(); ++i) result.report += "  " + b[i] + "\n";
  return result;
}

}  // namespace sccprovider

// line_diff.h - a line comparison of two texts and its report.
#pragma once

#include <string>

namespace sccprovider {

struct LineDiff {
  bool differs = false;
  std::string report;  // "  " same, "- " only in the archive's version, "+ " only in the local copy
};

LineDiff CompareLines(const std::string& archived, const std::string& local, bool ignoreSpace);

}  // namespace sccprovider

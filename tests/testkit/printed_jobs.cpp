// printed_jobs.cpp - reads the printed jobs' files back.
#include "testkit/printed_jobs.h"

#include <win/printing.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testkit {

std::vector<std::string> PrintedJobs() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // Job files are numbered with six digits, so their names sort in printing order; a job being written has
  // another name.
  for (const auto& entry : std::filesystem::directory_iterator(platform::PrintedFolder(), error))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> jobs;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    jobs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return jobs;
}

}  // namespace testkit

// printed_jobs.h - what the platform's one printer has printed, for the tests of everything that prints.
#pragma once

#include <string>
#include <vector>

namespace testkit {

// The whole file of each job printed so far ($ORVANTA_HOME/printed), in the order the jobs came out.
std::vector<std::string> PrintedJobs();

}  // namespace testkit

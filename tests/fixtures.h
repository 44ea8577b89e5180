// Test material shared by the unit and end-to-end tests: the texts of a data
// folder's files, what a run prints around its sweep-count lines, and the
// files it leaves. One definition each; a test that needs a variant builds
// it from these.
#pragma once

#include <cstddef>
#include <string>

// The thirteen fixed fields of the init file, between n's reals and kmax:
// real, integer, integer, real, real, integer, seven reals.
inline const std::string kFixed = "0.5 1 2 3.0 4.0 5 1 2 3 4 5 6 7";

// A sample file of five records: counts 2, 1, 0, 2 and 3 (header 5). With
// kmax 2 it gives one sweep of one component and two sweeps of two.
inline const std::string kFiveRecords =
    "5\n2\n0.4 1.0 2.0\n0.6 3.0 1.5\n1\n1.0 2.2 0.7\n0\n2\n0.3 1.1 1.9\n0.7 3.2 1.4\n"
    "3\n1 2 3\n4 5 6\n7 8 9\n";

// The plot file of an earlier run, which a failed run must leave as it is.
inline const std::string kEarlier = "earlier result\n";

// The bytes of the ready flag file.
inline const std::string kFlag = "999.999000";

// What a run prints before its first sweep-count line, for the data folder
// named `folder` as typed.
inline std::string Opening(const std::string& folder) {
  return " Graphics suppressed.\ndatafile name = " + folder + "\nInput file  = " + folder +
         "/Init.d\nInput file  = " + folder + "/1.Par\nOutput file = " + folder +
         "/ParHistos.d\n\n";
}

// What a run prints after its last sweep-count line, through the key wait.
inline const std::string kClosing = "\nOutput in file ParHistos.d\nPress key to finish\n\n\n Please Wait\n";

// Linux: the longest data folder name a run takes. The plot file's temporary
// name, the longest path the program builds, adds "/ParHistos.d" (12) and
// up to 18 characters (".tmp-<pid>-<n>") and must stay within PATH_MAX
// (4096 bytes with the terminator): 4095 - 12 - 18.
constexpr std::size_t kLongestName = 4065;

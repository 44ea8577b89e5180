// parhistos-report's name, its usage line and its help and version texts:
// the wording of its command line, in one place.
#pragma once

// The program's name, as its messages begin.
extern const char kReportProgram[];

// What the usage line shows after the program's name.
extern const char kReportUsage[];

// Prints the help text (-h, --help) or the version (--version) on standard
// output; returns the exit status.
int ReportPrintInfo(const char* option);

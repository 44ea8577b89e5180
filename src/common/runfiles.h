// The names of a sampling run's files, spelt here once: the init file, the
// sample file and the plot file inside the data folder, and the ready flag
// in the working folder. The programs build their paths from these, and the
// report refuses to write any file of these names.
#pragma once

// Each after the data folder's name: the path is folder + suffix.
inline constexpr char kInitSuffix[] = "/Init.d";
inline constexpr char kSampleSuffix[] = "/1.Par";
inline constexpr char kPlotSuffix[] = "/ParHistos.d";

// In the working folder.
inline constexpr char kReadyFlag[] = "ReadyFileFlag.d";

// The run's files by name alone (a suffix without its "/").
inline constexpr const char* kRunFileNames[] = {kInitSuffix + 1, kSampleSuffix + 1, kPlotSuffix + 1, kReadyFlag};

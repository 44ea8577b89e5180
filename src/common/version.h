// Version of the tool's programs, shown by --version.
#pragma once

constexpr const char kVersion[] = "1.0";

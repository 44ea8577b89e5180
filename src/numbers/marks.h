// The marks that the report's pages and JSON carry in their first bytes,
// written by the drawing (the page's head) and the JSON writer, and read by
// report/ownfiles.h to tell the report's own files from any other.
#pragma once

// In every page's head, right after its charset.
inline constexpr char kPageMark[] = "<meta name=\"generator\" content=\"parhistos-report\"/>\n";
// Every JSON's first member, right after "{".
inline constexpr char kJsonMark[] = "\"generator\":\"parhistos-report\",";

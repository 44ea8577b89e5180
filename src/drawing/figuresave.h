// Each drawing of a page saved alone as an SVG file, in the browser, with
// no server: a small script at the page's end gives every drawing a link
// "Save as SVG" under it, which makes the file from the drawing itself
// (the page's style put inside it, so that it looks as on the page and
// opens alone in a browser or an SVG editor) and hands it over as a
// download. Without script the page shows no such link and is otherwise
// the same. The script is written through a Markup and is plain text, no
// number in it; nothing here fails.
#pragma once

#include "numbers/markup.h"

// Writes the script, for the end of a page's <body>.
void WriteFigureScript(Markup* m);

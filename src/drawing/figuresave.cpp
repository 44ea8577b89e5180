// The script that saves a page's drawings as SVG files; see
// drawing/figuresave.h.
#include "drawing/figuresave.h"

namespace {

// The drawings: every top-level <svg> of <main> but the legends' colour
// keys. A drawing outside a <figure> (the counts chart, the checks, the
// chains' shares and traces) gets one around it, so that its link stands
// under it in the same flex or grid cell. Each file is named after what
// it shows: the count, the component and the slot, as the drawing's data
// attributes give them. The page is parsed as XML too (by readers and
// xmllint), hence the CDATA section; the script holds no "</".
const char kScript[] =
    "<script>//<![CDATA[\n"
    "(function () {\n"
    "  \"use strict\";\n"
    "  var style = null;\n"
    "  // The page's own style, and the font its drawings inherit here.\n"
    "  function pageStyle() {\n"
    "    if (style === null) {\n"
    "      style = \"svg{font-family:\" + getComputedStyle(document.body).fontFamily + \";background:#fff}\\n\";\n"
    "      var sheets = document.querySelectorAll(\"head style\");\n"
    "      for (var i = 0; i !== sheets.length; i++) style += sheets[i].textContent;\n"
    "    }\n"
    "    return style;\n"
    "  }\n"
    "  // The drawing as the text of a standalone SVG file.\n"
    "  function svgText(svg) {\n"
    "    var copy = svg.cloneNode(true);\n"
    "    var sheet = document.createElementNS(\"http://www.w3.org/2000/svg\", \"style\");\n"
    "    sheet.textContent = pageStyle();\n"
    "    copy.insertBefore(sheet, copy.firstChild);\n"
    "    return \"<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>\\n\" +\n"
    "        new XMLSerializer().serializeToString(copy) + \"\\n\";\n"
    "  }\n"
    "  var named = {chart: \"counts\", trace: \"trace-of-k\", running: \"running-shares\",\n"
    "               shares: \"shares-of-k\", ktraces: \"trace-of-k\", overlay: \"components\",\n"
    "               chainpanel: \"chains\", pairs: \"pairs\"};\n"
    "  // \"parhistos-k3-component1-slot2.svg\" and the like.\n"
    "  function fileName(svg) {\n"
    "    var d = svg.dataset, kind = svg.getAttribute(\"class\"), parts = [\"parhistos\"];\n"
    "    if (d.k) parts.push(\"k\" + d.k);\n"
    "    if (d.j) parts.push(\"component\" + Math.ceil(d.j / 3), \"slot\" + ((d.j - 1) % 3 + 1));\n"
    "    if (d.c) parts.push(\"component\" + d.c);\n"
    "    if (d.s) parts.push(\"slot\" + d.s);\n"
    "    if (d.slots) parts.push(\"slots\" + d.slots.replace(\" \", \"-\"));\n"
    "    if (kind !== \"panel\") parts.push(named[kind] || kind);\n"
    "    if (d.chain) parts.push(\"chain\" + d.chain);\n"
    "    return parts.join(\"-\") + \".svg\";\n"
    "  }\n"
    "  function addLink(svg) {\n"
    "    var holder = svg.parentNode;\n"
    "    if (holder.tagName.toLowerCase() !== \"figure\") {\n"
    "      holder = document.createElement(\"figure\");\n"
    "      holder.className = \"wrapped\";\n"
    "      svg.parentNode.insertBefore(holder, svg);\n"
    "      holder.appendChild(svg);\n"
    "    }\n"
    "    var link = document.createElement(\"a\");\n"
    "    link.className = \"save\";\n"
    "    link.href = \"#\";\n"
    "    link.download = fileName(svg);\n"
    "    link.title = \"this drawing alone, as \" + link.download;\n"
    "    link.textContent = \"Save as SVG\";\n"
    "    link.addEventListener(\"click\", function () {\n"
    "      if (link.href.indexOf(\"blob:\") !== 0)\n"
    "        link.href = URL.createObjectURL(new Blob([svgText(svg)], {type: \"image/svg+xml\"}));\n"
    "    });\n"
    "    holder.appendChild(link);\n"
    "  }\n"
    "  var drawings = document.querySelectorAll(\"main svg\");\n"
    "  for (var i = 0; i !== drawings.length; i++) {\n"
    "    var svg = drawings[i];\n"
    "    if (svg.getAttribute(\"class\") !== \"key\" && svg.parentNode.namespaceURI !== svg.namespaceURI) addLink(svg);\n"
    "  }\n"
    "  window.parhistosSvgText = svgText;\n"
    "})();\n"
    "//]]></script>\n";

}  // namespace

void WriteFigureScript(Markup* m) { Put(m, kScript); }

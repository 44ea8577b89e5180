#!/usr/bin/env bash
# Each drawing saved alone as an SVG file, and the page printed, in
# headless Chromium (one browser, cdp.py):
# - every drawing of the example's page, of a --log page and of a
#   comparison has one "Save as SVG" link, each with its own file name;
#   a click makes the file (a blob: address) and names it;
# - the file of a panel, as the page's script makes it, is well-formed
#   standalone SVG (xmllint) holding the panel's bars, and drawn alone it
#   shows the histograms' fill, which comes from the page's style inside
#   it: the same file without that style fails the check;
# - a log slot's overlay and a comparison's panel save well-formed too;
# - printed to PDF, the pages are several; with the print styles no save
#   link shows, figures are not cut across pages, and nothing is wider than
#   A4 or Letter in landscape with the page's margins (1047 and 979 px); a
#   page without the print rule that hides the links fails the check.
# Usage: check_save.sh REPORT PARHISTOS50 SOURCE_DIR
source "$(dirname "$0")/example.sh" "$@"
export PH_BROWSER=$tmp/browser
trap 'python3 "$here/cdp.py" stop "$PH_BROWSER"; rm -rf "$tmp"' EXIT
python3 "$here/cdp.py" start "$PH_BROWSER"
"$ph50" run1 </dev/null >/dev/null
"$report" run1 </dev/null >/dev/null
python3 "$here/make_run.py" spread spread
"$report" --names weight,mean,variance --log variance spread </dev/null >/dev/null
"$report" -o chains.html "$root/examples/chains/run1" "$root/examples/chains/run2" </dev/null >/dev/null

run() {  # run EXPR PAGE OUT: the value of the script expression EXPR in PAGE
  python3 "$here/cdp.py" eval "$PH_BROWSER" "$tmp/$2" "$1" "$3" || { echo "FAIL: no value of $1 in $2"; exit 1; }
}
fail() { echo "FAIL: $*"; exit 1; }

# The links: one per drawing (the legends' colour keys are none), each
# file name once.
links='(function () {
  var n = 0, names = [], all = document.querySelectorAll("main svg");
  for (var i = 0; i < all.length; i++)
    if (all[i].getAttribute("class") !== "key" && all[i].parentNode.namespaceURI !== all[i].namespaceURI) n++;
  var saves = document.querySelectorAll("a.save");
  for (var i = 0; i < saves.length; i++) names.push(saves[i].download);
  return n + "\n" + names.join("\n") + "\n";
})()'
for page in run1/ParHistos.html spread/ParHistos.html chains.html; do
  run "$links" "$page" names.txt
  drawings=$(head -1 names.txt)
  tail -n +2 names.txt >files.txt
  (( drawings > 10 )) || fail "$page: only $drawings drawings found"
  [[ $(wc -l <files.txt) == "$drawings" ]] || fail "$page: $(wc -l <files.txt) links for $drawings drawings"
  [[ -z $(sort files.txt | uniq -d) ]] || fail "$page: a file name twice: $(sort files.txt | uniq -d | head -1)"
done
run "$links" run1/ParHistos.html names.txt
for name in parhistos-counts.svg parhistos-trace-of-k.svg parhistos-k3-component1-slot2.svg \
    parhistos-k3-slot2-components.svg parhistos-k3-component2-slots1-3-pairs.svg; do
  grep -qx "$name" names.txt || fail "no link saves $name"
done
click='(function () {
  var link = document.querySelector("a.save");
  link.addEventListener("click", function (e) { e.preventDefault(); });
  link.click();
  return link.href.slice(0, 5) + " " + link.download;
})()'
run "$click" run1/ParHistos.html clicked.txt
[[ $(cat clicked.txt) == "blob: parhistos-counts.svg" ]] || fail "a click makes $(cat clicked.txt)"

# A panel's file: well-formed, standalone, its bars, and drawn as on the page.
save() {  # save PAGE SELECTOR OUT
  run "parhistosSvgText(document.querySelector('$2'))" "$1" "$3"
  xmllint --noout "$3" || fail "the saved $2 of $1 is not well-formed XML"
  [[ $(head -c 38 "$3") == '<?xml version="1.0" encoding="UTF-8"?>' ]] || fail "$3 has no XML declaration"
  grep -q '^<svg xmlns="http://www.w3.org/2000/svg" ' "$3" || fail "$3 is not an SVG document"
}
save run1/ParHistos.html 'svg.panel[data-k="3"][data-j="2"]' panel.svg
points=$(grep -o '<polyline class="hist" points="[^"]*"' panel.svg) || fail "the saved panel has no bars"
grep -qF "$points" run1/ParHistos.html || fail "the saved panel's bars are not the page's"
grep -q '<style>' panel.svg || fail "the saved panel has no style"
python3 "$here/cdp.py" shot "$PH_BROWSER" "$tmp/panel.svg" panel.png 400,300
python3 "$here/pngtool.py" colours panel.png a9c8e8 >/dev/null || fail "the saved panel, drawn alone, shows no bars"
sed '/<style>/,/<\/style>/d' panel.svg >unstyled.svg
python3 "$here/cdp.py" shot "$PH_BROWSER" "$tmp/unstyled.svg" unstyled.png 400,300
if python3 "$here/pngtool.py" colours unstyled.png a9c8e8 >/dev/null; then
  fail "a saved panel without its style passes the check"
fi
save spread/ParHistos.html 'svg.overlay[data-k="2"][data-s="3"]' overlay.svg
grep -q 'data-xlog="1"' overlay.svg || fail "the saved log overlay is not on a log axis"
save chains.html 'svg.chainpanel[data-k="2"][data-j="1"]' chain.svg

# Printing.
fits='(function () {
  var w = document.documentElement.clientWidth, wide = [], cut = [];
  document.querySelectorAll("main *").forEach(function (e) {
    var r = e.getBoundingClientRect();
    if (r.width > 0 && r.right > w + 0.5) wide.push(e.tagName + "." + e.getAttribute("class"));
  });
  document.querySelectorAll("main figure, main svg").forEach(function (e) {
    if (getComputedStyle(e).breakInside !== "avoid") cut.push(e.tagName);
  });
  var shown = 0;
  document.querySelectorAll("a.save").forEach(function (e) { if (getComputedStyle(e).display !== "none") shown++; });
  return "wide " + wide.length + " " + wide.slice(0, 3).join(" ") + "; cut " + cut.length + "; links " + shown;
})()'
printed() {  # printed PAGE WIDTH: 0 when PAGE prints as it should, WIDTH pixels wide
  CDP_MEDIA=print CDP_SIZE=$2,800 python3 "$here/cdp.py" eval "$PH_BROWSER" "$tmp/$1" "$fits" print.txt || return 1
  [[ $(cat print.txt) == "wide 0 ; cut 0; links 0" ]] || { echo "$1 at $2 px: $(cat print.txt)"; return 1; }
}
for page in run1/ParHistos.html spread/ParHistos.html chains.html; do
  for width in 1047 979; do printed "$page" "$width" || fail "$page does not print cleanly"; done
done
sed 's/\.nav,\.up,\.save{display:none}/.nav,.up{display:none}/' run1/ParHistos.html >links.html
if printed links.html 1047 >/dev/null; then fail "a page that prints its save links passes the check"; fi
python3 "$here/cdp.py" print "$PH_BROWSER" "$tmp/run1/ParHistos.html" run1.pdf print.png 1047,1400
[[ $(head -c 5 run1.pdf) == "%PDF-" ]] || fail "the printed page is not a PDF"
pages=$(python3 -c 'import re, sys; print(len(re.findall(rb"/Type\s*/Page(?!s)", open(sys.argv[1], "rb").read())))' run1.pdf)
(( pages >= 5 )) || fail "the example prints on $pages pages; at least 5 (one per count)"
python3 "$here/pngtool.py" colours print.png 7fa9d6 >/dev/null || fail "the printed page shows no counts chart"
echo "saved drawings and printing: ok"

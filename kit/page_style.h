// File: page_style.h
//
// The style of the suite's HTML pages (the report and sysid-fit's page): the
// print style and the screen style in one, no fonts fetched, no scripts.
// (No ">" in it: the report's XML writer would escape it inside <style>.)

#ifndef SYSID_KIT_PAGE_STYLE_H_
#define SYSID_KIT_PAGE_STYLE_H_

namespace sysid {

// Holds one stylesheet for both screen and paper, as a raw string that runs to the closing )css"
// and so needs no escapes. The screen rules come first and the print block last: where selectors
// weigh the same the later rule wins, so moving the block up would undo its overrides. Paper
// cannot scroll, so the print block lifts the height limit of pre.console, wraps pre lines and
// makes div.wide overflow visibly. Printed figures take 48 percent plus a 1.5 percent margin, so
// two make 99 percent and fit side by side; widening either breaks the pairs.
inline constexpr const char* kPageStyle = R"css(
body { font-family: sans-serif; margin: 2em auto; max-width: 72em; padding: 0 1em; color: #222; line-height: 1.4; overflow-wrap: anywhere; }
h1 { font-size: 1.6em; }
h2 { border-bottom: 1px solid #bbb; padding-bottom: 0.2em; margin-top: 2.2em; }
table { border-collapse: collapse; margin: 0.8em 0; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
td.number { text-align: right; font-family: monospace; white-space: nowrap; }
caption { text-align: left; font-style: italic; padding: 0.3em 0; }
pre { background: #f5f5f5; border: 1px solid #ddd; padding: 0.6em; overflow-x: auto; font-size: 0.9em; }
pre.command { background: #eef3fa; }
pre.command .comment { color: #555; }
pre.console { max-height: 28em; overflow: auto; }
.status-ok { color: #1a6b1a; font-weight: bold; }
.status-failed { color: #b01c1c; font-weight: bold; }
.status-skipped { color: #666; font-weight: bold; }
p.failure { border-left: 4px solid #b01c1c; padding-left: 0.6em; }
div.wide { overflow-x: auto; max-width: 100%; }
div.model math { margin: 0.3em 0 0.8em 1em; }
details.folded summary { cursor: pointer; color: #555; }
figure { display: inline-block; max-width: 100%; margin: 0.5em 1em 0.5em 0; }
figure img { max-width: 100%; border: 1px solid #ddd; }
figcaption { font-size: 0.85em; color: #555; }
section.lab { margin-left: 1em; }
@page { size: A4; margin: 12mm; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 9pt; line-height: 1.3; overflow-wrap: normal; }
  a { color: inherit; text-decoration: none; }
  h1 { font-size: 15pt; margin: 0 0 0.4em; }
  h2 { font-size: 13pt; margin: 1.4em 0 0.4em; }
  h3 { font-size: 10.5pt; margin: 0.9em 0 0.3em; }
  h4 { font-size: 9.5pt; margin: 0.6em 0 0.2em; }
  h2, h3, h4 { break-after: avoid; }
  p { margin: 0.35em 0; }
  #laboratory { break-before: page; }
  pre { white-space: pre-wrap; border: none; background: none; font-size: 7.5pt; padding: 0; margin: 0.3em 0; }
  pre.console { max-height: none; overflow: visible; }
  details.folded summary { font-style: italic; }
  div.model math { font-size: 7pt; margin: 0.2em 0 0.4em 0.5em; }
  div.wide { overflow: visible; }
  table { font-size: 8pt; margin: 0.4em 0; }
  th, td { padding: 0.05em 0.4em; }
  tr, figure, div.model, div.validation { break-inside: avoid; }
  table.lab-summary { font-size: 7pt; }
  figure { width: 48%; margin: 0.2em 1.5% 0.4em 0; vertical-align: top; }
  figure img { width: 100%; border: none; }
  figcaption { font-size: 7pt; line-height: 1.2; }
  ul.files { columns: 2; font-size: 8pt; margin: 0.3em 0; }
}
)css";

}  // namespace sysid

#endif  // SYSID_KIT_PAGE_STYLE_H_

// File: report_html.h
//
// The demonstration's report as one page, FOLDER/report.html, that any
// browser opens from the disk: no server, no network, no scripts; every link
// relative to the folder; a print style. The page is written by Qt's XML
// stream writer in the XML form of HTML, so every text taken from a file is
// escaped by the writer, and the page reads back as XML (the tests do).
//
// What it holds: a summary table of the twelve programs (method, what was
// estimated, the largest absolute error or the round-trip check, run time,
// a link to the section), then a section per program: the method in a few
// sentences, each command that ran and what it printed, the estimates beside
// their true values, the figures, and a link to every file of its folder.
//
// Machine-readable marks for checks: each summary row is <tr id="row-NAME"
// data-status="ok|failed">, its error cell carries data-error with the
// largest error to 17 significant digits; each section is
// <section id="NAME" data-status="...">.

#ifndef SYSID_TOOLS_REPORT_REPORT_HTML_H_
#define SYSID_TOOLS_REPORT_REPORT_HTML_H_

#include <filesystem>
#include <string>

#include "report.h"

namespace sysid::report {

// The page for `report`, UTF-8.
[[nodiscard]] std::string ReportPage(const DemoReport& report);

// Writes ReportPage(report) as `page` through ReplaceFileWhole (text_file.h):
// to a temporary file beside it, renamed over the old page once it is
// complete, so that a failed or interrupted write (a full disk) leaves the
// last good page, and a symbolic link at `page` is replaced, not followed. False when it cannot be
// written.
[[nodiscard]] bool WriteReportPage(const DemoReport& report, const std::filesystem::path& page);

// A relative link to a file of the folder: `relative` holds the name's bytes
// as they are on disk (the run's encoding), each byte outside the URL's
// unreserved set percent-encoded, "/" kept.
[[nodiscard]] std::string RelativeLink(const std::string& relative);

}  // namespace sysid::report

#endif  // SYSID_TOOLS_REPORT_REPORT_HTML_H_

// The record's file: `<language folder>/.parlivo-sources`, beside the four resource
// files of the translated language, which the library reading those never sees.
// It travels with the language folder (version control, a copy to a colleague).
//
// Text in UTF-8, lines ended by LF (CRLF read too), deterministic:
//   # Parlivo: the Original each translation was made against (file<TAB>id<TAB>text), version 1
//   vltrcClass<TAB>clsPageHeader<TAB>Page header
//   ...
// one line per string in Save's order, the texts in the attribute form of the
// resource files ("&amp;File"), with "\\", "\t", "\n", "\r" standing for a
// backslash, a tab, a line feed and a carriage return, and "\xHH" for other bytes
// below 0x20. Two versions of the file merge line by line.
//
// A file that is not whole is refused, never read in part nor taken as empty:
// ESourceRecordError "path:line: what is wrong" for a first line that is not the
// header above, a line without its three parts, an unknown escape, a NUL byte, or a
// string recorded twice. Failures to open or read are EFOpenError and EReadError.
#pragma once

#include <string>
#include <string_view>

#include "editor/source_record/source_record.h"
#include "platform/failures.h"

namespace editor::sources {

class ESourceRecordError : public platform::Exception {
 public:
  using platform::Exception::Exception;
  const char* KindName() const noexcept override { return "ESourceRecordError"; }
};

// "<dirPrefix><language>/.parlivo-sources"; `dirPrefix` is "" or ends with "/".
std::string SourceRecordPath(std::string_view dirPrefix, std::string_view language);

// Reads the record; a missing file is an empty record (no translation recorded yet).
SourceRecord LoadSourceRecord(const std::string& path);

// The file's bytes for `record`.
std::string FormatSourceRecord(const SourceRecord& record);

// Replaces the file atomically with `record` (see platform::ReplaceFileAtomically).
// An empty record writes no file where there was none.
void SaveSourceRecord(const std::string& path, const SourceRecord& record);
// The same, leaving a file that holds these very bytes as it is (its time too, so
// that version control and the editor's start see no change); false then.
bool SaveSourceRecordIfChanged(const std::string& path, const SourceRecord& record);

}  // namespace editor::sources

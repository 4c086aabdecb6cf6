#include "editor/exchange/translation_file_reader.h"

#include <sys/stat.h>

#include <cerrno>

#include "editor/exchange/exchange_failures.h"
#include "editor/exchange/po_reader.h"
#include "editor/exchange/xliff_reader.h"
#include "platform/files.h"

namespace editor::exchange {
namespace {

bool LooksLikeXml(std::string_view bytes) {
  // UTF-16 is XML's business only: a PO file is never written in it.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '<';
}

}  // namespace

TranslationFile ReadTranslationFile(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    throw platform::EFOpenError("Cannot open file \"" + platform::AbsolutePath(path) + "\". " +
                                platform::SystemErrorText(errno));
  }
  // Reading a FIFO or a device could wait for ever or never end.
  if (!S_ISREG(info.st_mode)) throw ETranslationFileError(path + ": not a regular file");
  const std::string bytes = platform::ReadWholeFile(path);
  if (LooksLikeXml(bytes)) return ReadXliff(path, bytes);
  return ReadPo(path);
}

}  // namespace editor::exchange

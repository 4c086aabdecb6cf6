/*
 * Reads a language's word list, one word a line, and appends single words to it. Reading is
 * lenient: a bad line or an unreadable file becomes a message in the result, and the good words
 * are kept. Appending is strict and throws.
 */
#include "editor/spelling/personal_words.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failures.h"
#include "platform/files.h"
#include "text/utf8.h"

namespace editor::spelling {

std::string PersonalWordsPath(std::string_view dirPrefix, std::string_view language) {
  return std::string(dirPrefix) + std::string(language) + "/words.txt";
}

PersonalWords ReadPersonalWords(const std::string& path) {
  PersonalWords result;
  struct stat status{};
  // Only a file that does not exist is silently an empty list; other failures go on to the read
  // below, whose exception becomes a trouble message.
  if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return result;
  std::string bytes;
  try {
    bytes = platform::ReadWholeFile(path);
  } catch (const platform::Exception& failure) {
    result.trouble.push_back(failure.Message() + ": the personal words are not used");
    return result;
  }
  std::size_t line = 0;
  for (std::size_t start = 0; start < bytes.size();) {
    // A last line without its line feed ends at the end of the bytes and still counts.
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    std::string_view word(bytes.data() + start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the number in a message is the line's
    // place in the file.
    ++line;
    // A byte order mark would otherwise become part of the first word, or hide a leading "#".
    if (line == 1 && word.starts_with("\xEF\xBB\xBF")) word.remove_prefix(3);
    while (!word.empty() && (word.back() == '\r' || word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
    while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
    if (word.empty() || word.front() == '#') continue;
    if (!text::IsStrictUtf8(word) || word.find('\0') != std::string_view::npos) {
      result.trouble.push_back(path + ":" + std::to_string(line) + ": not a word in UTF-8, left out");
      continue;
    }
    result.words.emplace_back(word);
  }
  return result;
}

void AppendPersonalWord(const std::string& path, std::string_view word) {
  if (word.empty() || word.find_first_of(" \t\r\n") != std::string_view::npos || !text::IsStrictUtf8(word) ||
      word.find('\0') != std::string_view::npos) {
    throw platform::EConvertError("\"" + std::string(word) + "\" is not a single word for the personal word list");
  }
  // Read access is needed for the look at the last byte below; O_APPEND puts the write at the
  // file's end.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    throw platform::EFCreateError("Cannot create file \"" + platform::AbsolutePath(path) + "\". " +
                                  platform::SystemErrorText(errno));
  }
  std::string line;
  struct stat status{};
  // Keeps the new word off an unfinished last line: after "foo" without a line feed, adding "bar"
  // writes "\nbar\n".
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n') line += '\n';
  }
  line.append(word);
  line += '\n';
  const bool written = platform::WriteAll(fd, line);
  // Closed before either result is tested, so a failed write does not leak the descriptor.
  const int closed = ::close(fd);
  if (!written || closed != 0) throw platform::EWriteError("Stream write error");
}

}  // namespace editor::spelling

// What a path names before the editor reads or replaces it: the kind of file it is,
// where a chain of symbolic links ends, and the temporary files that replacing it
// leaves behind when a save is killed.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// "a named pipe", "a character device", "a block device", "a socket", "a folder", or
// "a special file" for a `st_mode` that is not a regular file.
const char* FileKindName(mode_t mode);

// `path` with the links of its last part followed to the end of the chain, each
// relative link read against the folder of the link. A path that is no link, or a
// link whose target does not exist yet, is the end. False (errno ELOOP) for a chain
// of more than 40 links, or with the errno of a link that cannot be read.
bool FollowLinks(const std::string& path, std::string& target);

// The folder part of `path` ("." when it has none, "/" for a file at the root).
std::string FolderPart(const std::string& path);
// The part after the last "/".
std::string NamePart(const std::string& path);

// The name pattern of the temporary files made beside `path` while it is replaced:
// "." + its name + ".XXXXXX".
std::string TemporaryPattern(const std::string& path);

// Removes the temporary files of `path` (names of TemporaryPattern's form) that are
// regular files of this user last written before this process started: those of a
// save that was killed part-way. Files of a save still running elsewhere are newer.
// Failures are ignored; returns how many were removed.
int RemoveStaleTemporaries(const std::string& path);

}  // namespace platform

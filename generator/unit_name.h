// The unit name and the default output path that Kestrix derives from the input path.
// "\", ":" and "/" all separate folders; on a double-byte code page a character's
// second byte is never taken for a separator or a dot.
#pragma once

#include <string>
#include <string_view>

namespace generator {

// The file name part without its last extension: "C:\res\vltrcClass.XML" -> "vltrcClass".
std::string UnitNameOf(std::string_view path);

// The path with the file name's last extension replaced by ".Pas", or ".Pas" appended
// when the file name has none.
std::string DefaultOutputPath(std::string_view path);

}  // namespace generator

// The texts the find dialog's combo box remembers: every text searched for during the
// run, the most recent first, each once (texts differing in letter case are different
// texts). The empty text is not remembered. One object lives for the whole run.
#pragma once

#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace editor {

class FindHistory {
 public:
  // Puts `searched` first, removing an earlier equal entry.
  void Remember(std::string_view searched);
  const std::vector<text::Text>& Texts() const { return texts_; }

 private:
  std::vector<text::Text> texts_;
};

}  // namespace editor

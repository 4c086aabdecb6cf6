// Message boxes of the editor, shown as QMessageBox with the caption, icon, buttons
// and default button that each request gives.
#pragma once

#include <QWidget>

#include "platform/message_box.h"

namespace editor {

class QtMessageBoxes : public platform::MessageBoxes {
 public:
  // Boxes are centred on `parent` when it is set.
  explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  platform::MessageResult Show(const platform::MessageBoxRequest& request) override;

 private:
  QWidget* parent_;
};

}  // namespace editor

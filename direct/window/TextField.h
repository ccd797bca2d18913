// A text field that reports the mouse and keyboard events the calculator
// answers: a click, a double-click and a character key.
#pragma once

#include <QLineEdit>

class QKeyEvent;
class QMouseEvent;

namespace orvanta::direct {

class TextField : public QLineEdit {
  Q_OBJECT

 public:
  explicit TextField(QWidget* parent = nullptr);

  // When set, a character key raises characterKeyPressed and is then
  // dropped: it leaves no character in the field. Editing keys without a
  // character (arrows, Delete) and Ctrl shortcuts (copy, paste) are handled
  // as usual.
  void setCharacterKeysDropped(bool dropped) { characterKeysDropped_ = dropped; }

  // How messages name the field: the words the window shows for it, then
  // its name, as in "the angle with HORIZONTAL-NORTH axis (tk2)". `caption`
  // is the first part, "the angle with HORIZONTAL-NORTH axis".
  void setCaption(const QString& caption) { caption_ = caption; }
  QString messageName() const;

 signals:
  // The left button pressed and released over the field.
  void clicked();
  void doubleClicked();
  // A key that types a character, Backspace and Enter included.
  void characterKeyPressed();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool characterKeysDropped_ = false;
  QString caption_;
};

}  // namespace orvanta::direct

/*
 * Turns Qt mouse and key events into the field's click, double-click and character-key signals,
 * letting QLineEdit handle each event first except a character key that is dropped.
 */
#include "TextField.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orvanta::direct {

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

QString TextField::messageName() const {
  if (caption_.isEmpty()) return objectName();
  return caption_ + QStringLiteral(" (") + objectName() + u')';
}

void TextField::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  // A press that is dragged off the field and released outside it raises no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

void TextField::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

void TextField::keyPressEvent(QKeyEvent* event) {
  constexpr Qt::KeyboardModifiers kShortcutModifiers =
      Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  // Ctrl+C carries text but counts as a shortcut, so copy and paste still reach QLineEdit.
  const bool character = !event->text().isEmpty() && !(event->modifiers() & kShortcutModifiers);
  if (!character) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  emit characterKeyPressed();
  if (characterKeysDropped_) {
    // Accepting the key keeps it from reaching the parent widget.
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace orvanta::direct

// A label that wraps its caption at blanks only.
//
// Qt's word wrap also breaks after a hyphen ("double-" / "click"); the
// calculator's captions are laid out for a wrap at blanks, where runs of
// blanks push a phrase onto the next line. The caption (text()) stays as
// given; only the drawing keeps hyphenated words whole.
#pragma once

#include <QLabel>

namespace orvanta::direct {

class CaptionLabel : public QLabel {
 public:
  CaptionLabel(const QString& caption, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvanta::direct

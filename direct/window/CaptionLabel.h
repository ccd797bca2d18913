// A label that wraps its caption at blanks only, and centres a one-line
// caption on its letters.
//
// Qt's word wrap also breaks after a hyphen ("double-" / "click"); the
// calculator's captions are laid out for a wrap at blanks, where runs of
// blanks push a phrase onto the next line. The caption (text()) stays as
// given; only the drawing keeps hyphenated words whole.
//
// The one-line labels are about as tall as their font's line, and some a
// little less ("Plunge / Trend ", 12 point bold in 17 pixels): centring the
// font's whole line, or putting it at the top, cuts off the descenders or
// sets the letters against the top edge. A label aligned to the vertical
// centre whose caption fits on one line is therefore drawn with its letters,
// from the top of the capitals to the bottom of the descenders, centred in
// the box; the room the font keeps above its capitals may then lie above
// the box, where nothing is drawn.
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

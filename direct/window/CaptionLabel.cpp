#include "CaptionLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace orvanta::direct {

CaptionLabel::CaptionLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  setTextFormat(Qt::PlainText);
}

void CaptionLabel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);  // the border; the background is filled by Qt
  constexpr char16_t kNonBreakingHyphen = 0x2011;
  QString shown = text();
  shown.replace(u'-', QChar(kNonBreakingHyphen));
  const QRect box = contentsRect();
  const QFontMetricsF metrics(font());
  QPainter painter(this);

  if ((alignment() & Qt::AlignVCenter) && metrics.horizontalAdvance(shown) <= box.width()) {
    // One line, its letters centred: the band from the top of the capitals
    // (capHeight above the baseline) to the bottom of the descenders
    // (descent below it) gets the same room above and below. The baseline
    // is put on a whole device pixel, where the glyphs are drawn anyway, so
    // that the rounding is ours. Trailing blanks take no part in a
    // horizontal centring, as in a wrapped caption.
    const qreal capitals = metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent();
    const qreal band = capitals + metrics.descent();
    const qreal ratio = painter.device()->devicePixelRatioF();
    const qreal baseline =
        std::round((box.top() + (box.height() - band) / 2 + capitals) * ratio) / ratio;
    QString letters = shown;
    while (letters.endsWith(u' ')) letters.chop(1);
    const qreal room = box.width() - metrics.horizontalAdvance(letters);
    qreal left = box.left();
    if (alignment() & Qt::AlignHCenter) left += room / 2;
    if (alignment() & Qt::AlignRight) left += room;
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled,
                                   foregroundRole()));
    painter.drawText(QPointF(left, baseline), letters);
    return;
  }

  int flags = static_cast<int>(alignment());
  if (wordWrap()) flags |= Qt::TextWordWrap;
  style()->drawItemText(&painter, box, flags, palette(), isEnabled(), shown, foregroundRole());
}

}  // namespace orvanta::direct

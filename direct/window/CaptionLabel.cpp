#include "CaptionLabel.h"

#include <QPainter>
#include <QStyle>

namespace orvanta::direct {

CaptionLabel::CaptionLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  setTextFormat(Qt::PlainText);
}

void CaptionLabel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);  // the border; the background is filled by Qt
  constexpr char16_t kNonBreakingHyphen = 0x2011;
  QString shown = text();
  shown.replace(u'-', QChar(kNonBreakingHyphen));
  int flags = static_cast<int>(alignment());
  if (wordWrap()) flags |= Qt::TextWordWrap;
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), shown,
                        foregroundRole());
}

}  // namespace orvanta::direct

#include "Canvas.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace orvanta::convert {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void Canvas::drawText(std::string_view text) {
  lines_.back().append(text);
  scheduleRepaint();
}

void Canvas::endLine() {
  lines_.emplace_back();
  scheduleRepaint();
}

void Canvas::scheduleRepaint() {
  if (repaintScheduled_) return;
  repaintScheduled_ = true;
  update();
}

void Canvas::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) narrowestGlyph_ = 0;
  QWidget::changeEvent(event);
}

void Canvas::paintEvent(QPaintEvent* event) {
  repaintScheduled_ = false;
  QPainter painter(this);
  const QRect area = event->rect();
  painter.fillRect(area, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());

  const QFontMetrics metrics(font());
  if (narrowestGlyph_ == 0) {
    int narrowest = metrics.averageCharWidth();
    for (char16_t c = 0x20; c < 0x7f; ++c) narrowest = std::min(narrowest, metrics.horizontalAdvance(QChar(c)));
    narrowestGlyph_ = std::max(1, narrowest);
  }
  // No more characters than could reach the right edge are laid out; a
  // character takes up to four bytes of UTF-8.
  constexpr std::size_t kBytesPerCharacter = 4;
  const std::size_t widest = static_cast<std::size_t>(area.right() / narrowestGlyph_ + 2) * kBytesPerCharacter;

  const int lineHeight = std::max(1, metrics.height());
  const auto lineCount = static_cast<int>(lines_.size());
  const int first = std::max(0, area.top() / lineHeight);
  const int last = std::min(lineCount - 1, area.bottom() / lineHeight);
  for (int i = first; i <= last; ++i) {
    const std::string& line = lines_[static_cast<std::size_t>(i)];
    if (line.empty()) continue;
    const auto shown = static_cast<qsizetype>(std::min(line.size(), widest));
    painter.drawText(0, i * lineHeight + metrics.ascent(), QString::fromUtf8(line.data(), shown));
  }
}

}  // namespace orvanta::convert

#include "Canvas.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace orvanta::convert {
namespace {

// The widest window there can be, in pixels: X11 keeps window sizes in 16
// bits, so no window is wider than 32767 pixels; a desktop of several
// screens wider than that counts with its own width.
constexpr int kWidestWindowSystemWindow = 32767;

int widestWindow() {
  int widest = kWidestWindowSystemWindow;
  for (const QScreen* screen : QGuiApplication::screens()) widest = std::max(widest, screen->virtualGeometry().width());
  return widest;
}

bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

std::size_t Canvas::charactersKept() {
  if (charactersKept_ == 0) charactersKept_ = static_cast<std::size_t>(widestWindow() / narrowestGlyph() + 2);
  return charactersKept_;
}

void Canvas::drawText(std::string_view text) {
  // Whole characters while the line has room for them; the rest is counted.
  const std::size_t room = charactersKept();
  std::size_t taken = 0;
  for (; taken < text.size(); ++taken) {
    if (!startsCharacter(text[taken])) continue;
    if (lastLineCharacters_ == room) break;
    ++lastLineCharacters_;
  }
  lines_.back().append(text.substr(0, taken));
  dropped_ += text.size() - taken;
  scheduleRepaint();
  if (running_) keepShowing();
}

void Canvas::endLine() {
  lines_.emplace_back();
  lastLineCharacters_ = 0;
  scheduleRepaint();
  if (running_) keepShowing();
}

void Canvas::scheduleRepaint() {
  if (repaintScheduled_) return;
  repaintScheduled_ = true;
  update();
}

void Canvas::beginRun() {
  running_ = true;
  sinceRefresh_.start();
}

void Canvas::endRun() { running_ = false; }

void Canvas::keepShowing() {
  if (sinceRefresh_.elapsed() < refreshInterval_.count()) return;
  sinceRefresh_.restart();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Canvas::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    narrowestGlyph_ = 0;
    charactersKept_ = 0;
  }
  QWidget::changeEvent(event);
}

int Canvas::narrowestGlyph() {
  if (narrowestGlyph_ == 0) {
    const QFontMetrics metrics(font());
    int narrowest = metrics.averageCharWidth();
    for (char16_t c = 0x20; c < 0x7f; ++c) narrowest = std::min(narrowest, metrics.horizontalAdvance(QChar(c)));
    narrowestGlyph_ = std::max(1, narrowest);
  }
  return narrowestGlyph_;
}

void Canvas::paintEvent(QPaintEvent* event) {
  repaintScheduled_ = false;
  QPainter painter(this);
  const QRect area = event->rect();
  painter.fillRect(area, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());

  const QFontMetrics metrics(font());
  // No more characters than could reach the right edge are laid out; a
  // character takes up to four bytes of UTF-8.
  constexpr std::size_t kBytesPerCharacter = 4;
  const std::size_t widest = static_cast<std::size_t>(area.right() / narrowestGlyph() + 2) * kBytesPerCharacter;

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

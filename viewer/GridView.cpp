/*
 * Draws a GridFigure through a CachedPicture and frames the chosen node on top of the kept image.
 * Because the frame is painted outside the cache, choosing another node repaints only the frame; a
 * new figure or a new size paints the figure again. Clicks and pointer moves map a point to a node
 * through gridNodeAt, within kReach pixels of its mark.
 */
#include "GridView.h"

#include <QMouseEvent>
#include <QPainter>

#include "stereonet/GridRender.h"

namespace orvanta::stereonet {

namespace {
constexpr double kReach = 6;  // pixels from a node's mark that still choose it
}

GridView::GridView(QWidget* parent) : QWidget(parent) {
  // Tracking lets mouseMoveEvent run with no button held, so the cursor can change over nodes.
  setMouseTracking(true);
  setMinimumSize(320, 320);
  // The cached image covers the whole widget, so Qt need not clear the background before each
  // paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void GridView::setFigure(GridFigure figure) {
  figure_ = std::move(figure);
  // A chosen index past the new figure's nodes is dropped, so the frame cannot point beyond them.
  if (chosen_ && *chosen_ >= figure_.nodes.size()) chosen_.reset();
  // Cleared so that the next paint renders the new figure instead of the image kept.
  picture_.clear();
  update();
}

void GridView::setChosen(std::optional<std::size_t> node) {
  chosen_ = node;
  update();
}

std::optional<std::size_t> GridView::nodeAt(QPointF point) const {
  // An empty figure has no node to hit, so gridNodeAt is not asked.
  if (figure_.nodes.empty()) return std::nullopt;
  return gridNodeAt(figure_, QSizeF(size()), point, kReach);
}

void GridView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The lambda runs only when the cache was cleared or the size changed. An empty figure paints a
  // plain white area.
  picture_.draw(*this, painter, [this](QPainter& onImage, QSizeF size) {
    if (figure_.nodes.empty())
      onImage.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    else
      paintGridFigure(onImage, figure_, size);
  });
  // Checked again, since setChosen takes any index without bounding it by the figure.
  if (chosen_ && *chosen_ < figure_.nodes.size()) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2.5));
    painter.setBrush(Qt::NoBrush);
    // The node's box is widened by 3 pixels on every side, so the 2.5-pixel pen stays clear of the
    // node's mark.
    painter.drawRect(gridNodeBox(figure_, QSizeF(size()), *chosen_).adjusted(-3, -3, 3, 3));
  }
}

void GridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The index is narrowed to int for the signal.
  if (const std::optional<std::size_t> node = nodeAt(event->position())) emit nodeClicked(static_cast<int>(*node));
}

// A pointing hand over a node says that it can be chosen.
void GridView::mouseMoveEvent(QMouseEvent* event) {
  setCursor(nodeAt(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

}  // namespace orvanta::stereonet

/*
 * Shows a Figure through a CachedPicture and names the record under the pointer in a tooltip.
 * setFigure clears the cache, so the next paint renders the new figure with paint. Mouse moves ask
 * hitTest within kReach pixels, then show the hit's text or hide the tooltip.
 */
#include "NetView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace orvanta::stereonet {

namespace {
constexpr double kReach = 7;  // pixels from a symbol that still name it
}

NetView::NetView(QWidget* parent) : QWidget(parent) {
  // Tracking makes the tooltip follow the pointer without a button held.
  setMouseTracking(true);
  setMinimumSize(320, 320);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void NetView::setFigure(Figure figure) {
  figure_ = std::move(figure);
  picture_.clear();
  update();
}

std::optional<Hit> NetView::hitAt(QPoint point) const { return hitTest(figure_, QSizeF(size()), point, kReach); }

void NetView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  picture_.draw(*this, painter, [this](QPainter& onImage, QSizeF size) { paint(onImage, figure_, size); });
}

void NetView::mouseMoveEvent(QMouseEvent* event) {
  // The point is rounded to whole pixels for hitAt.
  const std::optional<Hit> hit = hitAt(event->position().toPoint());
  if (hit)
    QToolTip::showText(event->globalPosition().toPoint(), QString::fromStdString(hit->text), this);
  else
    QToolTip::hideText();
}

}  // namespace orvanta::stereonet

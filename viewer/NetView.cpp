#include "NetView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace orvanta::stereonet {

namespace {
constexpr double kReach = 7;  // pixels from a symbol that still name it
}

NetView::NetView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(320, 320);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void NetView::setFigure(Figure figure) {
  figure_ = std::move(figure);
  update();
}

std::optional<Hit> NetView::hitAt(QPoint point) const { return hitTest(figure_, QSizeF(size()), point, kReach); }

void NetView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, figure_, QSizeF(size()));
}

void NetView::mouseMoveEvent(QMouseEvent* event) {
  const std::optional<Hit> hit = hitAt(event->position().toPoint());
  if (hit)
    QToolTip::showText(event->globalPosition().toPoint(), QString::fromStdString(hit->text), this);
  else
    QToolTip::hideText();
}

}  // namespace orvanta::stereonet

// A picture kept as an image of a widget's size: a figure of a hundred
// thousand marks takes seconds to paint, and an expose or a tooltip must
// not wait for it. The views of the viewer paint through it.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace orvanta::stereonet {

class CachedPicture {
 public:
  // The picture must be painted again (its figure changed).
  void clear() { drawn_ = QImage(); }

  // Draws the picture on `widget` through `painter`, painting it first
  // with `paintOn(QPainter&, QSizeF)` when it was cleared or the widget's
  // size or pixel ratio changed.
  template <class PaintOn>
  void draw(QWidget& widget, QPainter& painter, PaintOn&& paintOn) {
    const qreal ratio = widget.devicePixelRatioF();
    const QSizeF size(widget.size());
    const QSize pixels = (size * ratio).toSize();
    if (drawn_.size() != pixels) {
      drawn_ = QImage(pixels, QImage::Format_RGB32);
      drawn_.setDevicePixelRatio(ratio);
      QPainter onImage(&drawn_);
      paintOn(onImage, size);
    }
    painter.drawImage(QPointF(0, 0), drawn_);
  }

 private:
  QImage drawn_;  // null when it must be painted again
};

}  // namespace orvanta::stereonet

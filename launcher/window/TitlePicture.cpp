/*
 * Holds one pixmap and paints it unscaled at the top-left corner, over a field of one background
 * colour.
 */
#include "TitlePicture.h"

#include <QPainter>
#include <QPalette>
#include <utility>

namespace orvanta::launcher {

TitlePicture::TitlePicture(QPixmap picture, const QColor& background, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)) {
  setObjectName(QStringLiteral("title"));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, background);
  setPalette(palette);
  // Qt fills the Window colour before each paint, covering whatever a smaller picture leaves bare.
  setAutoFillBackground(true);
}

void TitlePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

}  // namespace orvanta::launcher

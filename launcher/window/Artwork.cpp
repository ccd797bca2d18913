/*
 * Draws the SVG resources, stretched to the asked size, onto transparent pixmaps; the title
 * picture and both icon sizes share one helper.
 */
#include "Artwork.h"

#include <QPainter>
#include <QString>
#include <QSvgRenderer>

namespace orvanta::launcher {
namespace {

QPixmap render(const QString& resource, QSize size) {
  QPixmap pixmap(size);
  // A new pixmap's pixels are undefined, so without this fill they would show around the drawing.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(resource);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return pixmap;
}

}  // namespace

QPixmap titlePicture(QSize size) { return render(QStringLiteral(":/launcher/title.svg"), size); }

QIcon globeIcon() {
  QIcon icon;
  for (const int side : {32, 16}) icon.addPixmap(render(QStringLiteral(":/launcher/globe.svg"), QSize(side, side)));
  return icon;
}

}  // namespace orvanta::launcher
